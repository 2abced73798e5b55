#pragma once
// The output of the station's labels: the layout of an identification or hide label looked up,
// its statement run for one registration and the label sent to its port, and the statements of
// the reprints. No widgets: which labels print, and what the operator is asked, is the station
// dialogue's (station/DialogoEstacaoEtiquetas.h).
#include "module/Nullable.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The station parameters the labels read (a copy of the station's Parametros).
struct TParametrosEtiquetaEstacao {
    Nullable<double> defaultCompany;
    Nullable<QString> metodoIdentificaAnimalAbate;
    Nullable<double> idLayoutEtqIdentificaAbate;
    Nullable<double> layout_etiqueta_ativo;
    Nullable<double> novo_layout;
    QString portaImpressora = QStringLiteral("TSPRN");
    double imprimir_etiqueta_couro_p1 = 0; // a null column reads as 0
    Nullable<double> layout_etiqueta_couro;
    double layout_etiqueta_couro_ativo = 0; // null reads as 0
    double novo_layout_etiqueta_couro = 0;  // null reads as 0
    QString portaImpressoraCouro = QStringLiteral("TSPRN");

    // Method "E": the animal is identified by its label, which this point prints.
    bool imprimeIdentificacao() const { return metodoIdentificaAnimalAbate == QStringLiteral("E"); }
    // This point prints hide labels (for the lots that ask for them).
    bool imprimeCouro() const { return imprimir_etiqueta_couro_p1 != 0; }
    // A reprint asks which labels: only where hide labels are printed (the value 1 itself).
    bool escolheReimpressao() const { return imprimir_etiqueta_couro_p1 == 1; }
};

// The registration fields the labels read (from the station's RegistroAbate).
struct TRegistroEtiqueta {
    Nullable<double> idRegistroAbate;
    Nullable<QString> numeroCracha;
    Nullable<double> sequenciaAbate;
    int ImprimirEtiquetaCouro = 0; // the selected lot asks for hide labels
};

// A label that reached its printer: what the screen may say and show.
struct TEtiquetaEnviada {
    bool couro = false;       // the hide label; else the identification label
    bool reimpressao = false; // last label or second copy
    QString porta;
    QString destino;    // where it went, for the operator
    QStringList textos; // each job as sent (a ZPL label, or a text label's lines)
    int dpi = 203;
    bool confirmado = false; // the printer answered after the job

    // "Etiqueta de identificação enviada para LPT1 (fila CUPS ZT230 (raw))."
    QString mensagem() const;
};

// The layout of one of the station's labels, with the notices of its configuration faults.
struct TLayoutEtiquetaEstacao {
    Nullable<double> layout, ativo, novo;
    QString porta;
    QString avisoSemLayout, avisoSemSql; // avisoSemSql takes the layout id as %1
    bool couro = false;

    // Switched off in the parameters (0 itself; not informed counts as on).
    bool inativo() const { return ativo && *ativo == 0; }
    // A template layout (ZPL, 1); anything else is a text layout.
    bool modeloZpl() const { return novo && *novo == 1; }
};
TLayoutEtiquetaEstacao LayoutIdentificacao(const TParametrosEtiquetaEstacao& p);
TLayoutEtiquetaEstacao LayoutCouro(const TParametrosEtiquetaEstacao& p);

// Prints the layout's label for one registration (its statement with the registration id, the
// badge, the slaughter date and the company, as it asks for them). A configuration fault is told
// through avisar and ends in a SilentAbort carrying its text; a printer fault raises. Null when
// the statement found nothing to print.
Nullable<TEtiquetaEnviada> ImprimirEtiquetaEstacao(const TLayoutEtiquetaEstacao& layout,
                                                   const QVariant& idRegistro, const QVariant& cracha,
                                                   const QDate& dataAbate, const Nullable<double>& empresa,
                                                   bool reimpressao,
                                                   const std::function<void(const QString&)>& avisar);

namespace EtiquetasEstacao {
// The registration the reprint statements find.
struct Registro {
    bool encontrado = false;
    QVariant id_registro_abate;
    QVariant cracha;
    QVariant sequencia_abate;
    QVariant imprimir_etiqueta_couro;
    QVariant numero_brinco;
};
// "Seq. 12 - brinco 105500123400058": the animal of a registration, for the reprint's choice.
QString descreverAnimal(const Registro& r);
Registro Q_UltimaEtiqueta(const QDate& data_abate, double codigo_empresa);
Registro Q_SegundaVia(const QDate& data_abate, double sequencia_abate, double codigo_empresa);
// One reprint that sent something, in VORTA_MAT.REIMPRESSAO_ETIQUETA: tipo 'U' (last label) or
// 'S' (second copy); the server stamps the user and the moment. A statement on its own outside
// any transaction (committed by itself); raises when the table is missing.
void Q_RegistraReimpressao(double idRegistroAbate, const QString& tipo, bool identificacao, bool couro,
                           const QString& estacao);
// A whole number as text (layout ids in messages and lookups).
QString inteiro(double v);
} // namespace EtiquetasEstacao
