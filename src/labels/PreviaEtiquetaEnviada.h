#pragma once
// A label the station sent, drawn as it printed (with the printer graphics stored in the
// database): the preview part of the station's labels.
#include "labels/EtiquetasEstacao.h"
#include "labels/PreviaZpl.h"

TPreviaEtiqueta PreviaEtiquetaEnviada(const TEtiquetaEnviada& etiqueta);

namespace EtiquetasEstacao {
// The printer graphics stored in the database (VORTA_PCP.ARQUIVOS_GRF), as a printer holds them.
PreviaZpl::Graficos graficosDoBanco();
} // namespace EtiquetasEstacao
