#include "module/Versao.h"

#ifndef PCR_VERSAO
#define PCR_VERSAO "0.0.0"
#endif

QString VersaoModulo() {
    return QStringLiteral(PCR_VERSAO);
}
