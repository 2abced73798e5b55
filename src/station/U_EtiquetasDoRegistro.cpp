#include "station/U_EtiquetasDoRegistro.h"

TParametrosEtiquetaEstacao ParametrosEtiquetaEstacao(const TParametros& p) {
    TParametrosEtiquetaEstacao e;
    e.defaultCompany = p.defaultCompany;
    e.metodoIdentificaAnimalAbate = p.metodoIdentificaAnimalAbate;
    e.idLayoutEtqIdentificaAbate = p.idLayoutEtqIdentificaAbate;
    e.layout_etiqueta_ativo = p.layout_etiqueta_ativo;
    e.novo_layout = p.novo_layout;
    e.portaImpressora = p.portaImpressora;
    e.imprimir_etiqueta_couro_p1 = p.imprimir_etiqueta_couro_p1.value_or(0);
    e.layout_etiqueta_couro = p.layout_etiqueta_couro;
    e.layout_etiqueta_couro_ativo = p.layout_etiqueta_couro_ativo.value_or(0);
    e.novo_layout_etiqueta_couro = p.novo_layout_etiqueta_couro.value_or(0);
    e.portaImpressoraCouro = p.portaImpressoraCouro;
    return e;
}

TRegistroEtiqueta RegistroEtiqueta(const TRegistroAbate& reg) {
    TRegistroEtiqueta r;
    r.idRegistroAbate = reg.idRegistroAbate;
    r.numeroCracha = reg.numeroCracha;
    r.sequenciaAbate = reg.sequenciaAbate;
    r.ImprimirEtiquetaCouro = reg.ImprimirEtiquetaCouro;
    return r;
}
