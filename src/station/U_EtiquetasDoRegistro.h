#pragma once
// The label routines' view of the station: its parameters and the registration being labelled.
#include "labels/EtiquetasEstacao.h"
#include "station/Registros.h"

TParametrosEtiquetaEstacao ParametrosEtiquetaEstacao(const TParametros& p);
TRegistroEtiqueta RegistroEtiqueta(const TRegistroAbate& reg);
