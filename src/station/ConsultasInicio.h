#pragma once
// Statements of the station's start-up, on the main connection:
//  - Q_Parametros: the station parameters of the company (VORTA_PEC.PARAMETROS with the two label
//    layouts), applied onto a TParametros that holds the defaults;
//  - Q_TipoLeitor: the reader type of the workstation (VORTA_PCP.PARAMETRO_BALANCA);
//  - Q_LegendaIdade: the age legend, one line per band.
#include "module/Nullable.h"
#include "station/Registros.h"

#include <QString>
#include <QStringList>

namespace Consultas {

// Fills every parameter read from PARAMETROS and LAYOUT_EXP; without a row for the company the
// record keeps what it holds. Returns whether a row came back.
bool Q_Parametros(TParametros& par, double empresa);
// TIPO_LEITOR of the workstation; null without a row.
Nullable<Nullable<QString>> Q_TipoLeitor(const QString& estacao, double empresa);
// CODIGO_IDADE || ' - ' || DESCRICAO of every age band, by MESES_INICIO.
QStringList Q_LegendaIdade();

} // namespace Consultas
