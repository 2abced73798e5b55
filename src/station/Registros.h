#pragma once
#include "module/Nullable.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Plain records of the station screen: the station parameters, the current lot and
// the animal being identified, and the dialogue state. Database-backed fields are
// nullable (null = not informed / not found); the rules compare with null explicitly.

struct TSexo {
    Nullable<QString> value; // "M" or "F"
};

struct TIdade {
    Nullable<double> idFaixa;      // ID_IDADE
    Nullable<double> codigoFaixa;  // CODIGO_IDADE
    Nullable<double> meses;        // age in months
    Nullable<double> faixaInicial; // MESES_INICIO
    Nullable<double> faixaFinal;   // MESES_FIM
};

struct TRaca {
    Nullable<double> idRaca;
    Nullable<QString> descricao;
};

struct TTipificacao {
    Nullable<double> idTipificacao;
    Nullable<QString> descricao;
};

struct TQualidade {
    Nullable<double> idQualidade;
    Nullable<QString> descricao;
};

struct TEspecieGado {
    Nullable<double> idEspecieGado;
    Nullable<QString> descricao;
};

struct TAnomaliaItem {
    QString siglaMotivo;
    bool validar = false;
    bool desclassificado = false;
    QString resultadoClassificacao;
};

using TListaPreAbate = QList<TAnomaliaItem>;

struct TAnomalia {
    QString formaClassificacao; // "DIA" or "GTA"
    TListaPreAbate preAbate;
    TAnomaliaItem DIA;
    TAnomaliaItem sexo;
    TAnomaliaItem idade;
    TAnomaliaItem raca;
    TAnomaliaItem cronologia;
    bool validarPreAbate = false;
    bool desclassificadoPreAbate = false;
    bool desclassificadoCanaleta = false;
    TAnomaliaItem sexoRecebimento;
};

struct TDia {
    Nullable<double> idDIA;
    TSexo sexo;
    TIdade idade;
    TRaca Raca;
};

struct TGta {
    int qtdMacho = 0;
    int qtdFemea = 0;
    Nullable<double> faixa1_m;
    Nullable<double> faixa1_f;
    Nullable<double> faixa2_m;
    Nullable<double> faixa2_f;
    Nullable<double> faixa3_m;
    Nullable<double> faixa3_f;
    Nullable<double> faixa4_m;
    Nullable<double> faixa4_f;
    Nullable<double> faixa5_m;
    Nullable<double> faixa5_f;
    double qtdDIAGTA = 0;
};

struct TDestino {
    Nullable<QString> siglaDestinoAbate;
    Nullable<double> exigenciaCronologia;
    Nullable<double> mesMinimoCronologia;
    Nullable<double> mesMaximoCronologia;
    Nullable<QString> motivoDesclassCronologia;
    Nullable<QString> siglaDestinoRebaixada;
};

struct TRegistroAbate {
    Nullable<double> idRegistroAbate;
    Nullable<double> idOrdemCompraGado;
    Nullable<double> idLoteAbate;
    TDestino destino;
    Nullable<double> numeroLoteAbate;
    Nullable<double> quantidadeCbLote;
    Nullable<double> quantidadeCbAbatidaLote;
    Nullable<double> sequenciaLote;
    Nullable<double> sequenciaAbate;
    Nullable<QString> numeroCracha;
    Nullable<QString> numeroBrinco;
    Nullable<QString> resultadoClassificacao;
    TSexo sexo;
    TIdade idade;
    TRaca raca;
    TEspecieGado especie;
    TDia DIA;
    TGta Gta;
    TAnomalia anomalias;
    Nullable<double> idLinhaAbate;
    Nullable<double> id_recebimento_gado;
    Nullable<double> qtdeMachoRecebimento;
    Nullable<double> qtdeFemeaRecebimento;
    Nullable<QString> tagRFID;
    TTipificacao Tipificacao;
    TQualidade Qualidade;
    int ImprimirEtiquetaCouro = 0;
};

// Markers of an animal without an individual tag; the lot's destination may rename them.
struct TSiglaRastreabilidade {
    QString NR = QStringLiteral("NR");
    QString SB_EX = QStringLiteral("SB-EX");
    QString SB = QStringLiteral("SB");
};

struct TOperacao {
    int atalhoAcionado = 0; // 112..123 = F1..F12; 0 start, 1 next animal, -1 Enter in a field
    bool selecionouLoteAbate = false;
    int brincoManual = 0;
    bool leuBrinco = false;
    bool leuCracha = false;
    bool erroLeituraRFID = false;
};

struct TParametros {
    Nullable<double> defaultCompany;
    Nullable<double> pontoLeituraCracha;
    Nullable<QString> metodoIdentificaAnimalAbate;
    Nullable<double> idLayoutEtqIdentificaAbate;
    QString portaImpressora;
    Nullable<double> modoDesclassificacaoRastreab;
    Nullable<QString> motivoDesclassificacaoCanaleta;
    Nullable<double> utilizaSeqLoteAutomatica;
    Nullable<double> buscaSequenciaRastreabilidade;
    Nullable<double> permiteAlterarSeq;
    Nullable<double> limpa_brinco_primeiro_ponto;
    Nullable<QString> tipo_leitor;
    Nullable<QString> estacao;
    Nullable<QString> tipo_sequencia_abate;
    Nullable<double> obriga_raca_primeiro_ponto;
    Nullable<double> informa_genero_primeiro_ponto;
    Nullable<double> tolerancia_mes;
    Nullable<double> utiliza_tolerancia_descl_idade;
    Nullable<double> layout_etiqueta_ativo;
    Nullable<double> exibi_quadro_sequencia_gerada;
    Nullable<double> informar_veiculo_ponto1;
    Nullable<QString> ponto_desclass_cronologia;
    Nullable<double> novo_layout;
    Nullable<double> NaoAlteraClassifPontoAnt;
    QString portaImpressoraCouro;
    Nullable<double> layout_etiqueta_couro;
    Nullable<double> imprimir_etiqueta_couro_p1;
    Nullable<double> layout_etiqueta_couro_ativo;
    Nullable<double> novo_layout_etiqueta_couro;

    // The questions the station asks of its parameters, each answered here once (a parameter not
    // informed answers no).
    // The badge or label is handled at this point (PONTO_LEITURA_CRACHA_RASTREAB = 1).
    bool crachaNestePonto() const { return igual(pontoLeituraCracha, 1); }
    // The carcass follows a badge ("C") or a label printed at confirmation ("E").
    bool identificaPorCracha() const { return igual(metodoIdentificaAnimalAbate, QStringLiteral("C")); }
    bool identificaPorEtiqueta() const { return igual(metodoIdentificaAnimalAbate, QStringLiteral("E")); }
    // The lot comes from the slaughter schedule, not from F3.
    bool loteDaEscala() const { return igual(utilizaSeqLoteAutomatica, 1); }
    // After a lot choice the ear-tag field is active at once (tipo_leitor "L").
    bool brincoLogoAposLote() const { return igual(tipo_leitor, QStringLiteral("L")); }
    // Sequences counted per company ("E").
    bool sequenciaPorEmpresa() const { return igual(tipo_sequencia_abate, QStringLiteral("E")); }
    bool informaGenero() const { return igual(informa_genero_primeiro_ponto, 1); }
    bool informaCarimbo() const { return igual(informar_veiculo_ponto1, 1); }
    // The typification and quality panel is shown and its choices recorded.
    bool informaClassificacao() const { return igual(NaoAlteraClassifPontoAnt, 1); }
    // Gender or stamp switched off (0 itself: a parameter not informed keeps the screen's design).
    bool generoDesligado() const { return igual(informa_genero_primeiro_ponto, 0); }
    bool carimboDesligado() const { return igual(informar_veiculo_ponto1, 0); }
    // The badge or label belongs to the second control point: its notice panel is shown (2).
    bool crachaNoSegundoPonto() const { return igual(pontoLeituraCracha, 2); }
    // Disqualification decided against the document (mode 2); other modes toggle by hand.
    bool desclassificacaoAutomatica() const { return igual(modoDesclassificacaoRastreab, 2); }
    // The age check allows tolerancia_mes months either side (anything but 0, also not informed).
    bool toleranciaDeIdade() const { return !igual(utiliza_tolerancia_descl_idade, 0); }
    // The chronology disqualification is decided at this point ("CAL").
    bool cronologiaNestePonto() const { return igual(ponto_desclass_cronologia, QStringLiteral("CAL")); }
    // Confirmation needs a breed.
    bool obrigaRaca() const { return igual(obriga_raca_primeiro_ponto, 1); }
    // The attributes are cleared after every animal, also after a marker.
    bool limpaAtributosSempre() const { return igual(limpa_brinco_primeiro_ponto, 1); }
    // The traceability sequence is looked up (anything but 0, also not informed).
    bool buscaSequencia() const { return !igual(buscaSequenciaRastreabilidade, 0); }
    // The panel of the sequences generated is shown.
    bool exibeQuadroSequencias() const { return igual(exibi_quadro_sequencia_gerada, 1); }
    // This point prints hide labels (for the lots that ask for them); a parameter not informed is 0.
    bool imprimeEtiquetaCouro() const { return imprimir_etiqueta_couro_p1.value_or(0) != 0; }

private:
    template <typename T, typename U> static bool igual(const Nullable<T>& v, const U& x) {
        return v && *v == x;
    }
};
