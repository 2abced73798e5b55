/*
 * Finds a slaughter registration for a reprint, prints its identification or hide label, and
 * records the reprint. LayoutIdentificacao and LayoutCouro turn the station's parameters into one
 * common form, so ImprimirEtiquetaEstacao follows a single path for both labels. It checks the
 * configuration, fetches the layout's SQL, fills in the parameters that SQL uses, prints, and sums
 * up what was sent. The reprint record is not written by the printing, so the caller has to ask
 * for it separately.
 */
#include "labels/EtiquetasEstacao.h"

#include "labels/LayoutTexto.h"
#include "labels/PortaImpressao.h"
#include "labels/U_EtiquetaZPLD7.h"
#include "module/Database.h"
#include "module/Errors.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"

#include <cmath>

namespace EtiquetasEstacao {

// Going through a 64-bit integer keeps all the digits: QString::number on the double 1234567 would
// give "1.23457e+06", useless as an id. Fractions are rounded, with halves away from zero.
QString inteiro(double v) {
    return QString::number(qint64(std::llround(v)));
}

namespace {
// The caller adds the WHERE and ORDER BY. The inner joins mean that a registration without its lot
// or purchase order is not found at all.
const QString colunasRegistro = QStringLiteral(
    "SELECT R.*, O.IMPRIMIR_ETIQUETA_COURO\n"
    "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
    " INNER JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
    " INNER JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n");

// Runs the query, whose parameters must be bound by then, and reads its first row only, so the
// caller's SQL decides which row counts. With no row, encontrado stays false and the fields stay
// null.
Registro lerRegistro(Query& q) {
    q.exec();
    Registro r;
    if (q.isEmpty()) return r;
    r.encontrado = true;
    r.id_registro_abate = q.value("ID_REGISTRO_ABATE");
    r.cracha = q.value("CRACHA");
    r.sequencia_abate = q.value("SEQUENCIA_ABATE");
    r.imprimir_etiqueta_couro = q.value("IMPRIMIR_ETIQUETA_COURO");
    r.numero_brinco = q.value("NUMERO_BRINCO");
    return r;
}
} // namespace

Registro Q_UltimaEtiqueta(const QDate& data_abate, double codigo_empresa) {
    // The first row in the order below, numbered rather than cut with FETCH FIRST (Oracle 12c).
    Query q(
        DBXConnection(),
        QStringLiteral("SELECT X.*\n"
                       "  FROM (SELECT R.*, O.IMPRIMIR_ETIQUETA_COURO,\n"
                       "               ROW_NUMBER() OVER (ORDER BY R.SEQUENCIA_ABATE DESC NULLS LAST,\n"
                       "                                           R.ID_REGISTRO_ABATE DESC) ORDEM_ULTIMA\n"
                       "          FROM VORTA_PEC.REGISTRO_ABATE R\n"
                       "         INNER JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
                       "         INNER JOIN VORTA_PEC.ORDEM_COMPRA_GADO O\n"
                       "                 ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
                       "         WHERE R.DATA_ABATE = :data_abate\n"
                       "           AND R.CODIGO_EMPRESA = :codigo_empresa) X\n"
                       " WHERE X.ORDEM_ULTIMA = 1"));
    // The date is bound as midnight and compared for equality, so DATA_ABATE has to be stored
    // without a time of day to match.
    q.bind("data_abate", QDateTime(data_abate, QTime(0, 0)));
    q.bind("codigo_empresa", codigo_empresa);
    return lerRegistro(q);
}

Registro Q_SegundaVia(const QDate& data_abate, double sequencia_abate, double codigo_empresa) {
    // Should several registrations share the sequence on that day, the descending order puts the
    // one with the highest id first, and lerRegistro takes that one.
    Query q(DBXConnection(), colunasRegistro + QStringLiteral(" WHERE R.DATA_ABATE = :data_abate\n"
                                                              "   AND R.SEQUENCIA_ABATE = :sequencia_abate\n"
                                                              "   AND R.CODIGO_EMPRESA = :codigo_empresa\n"
                                                              " ORDER BY R.ID_REGISTRO_ABATE DESC"));
    q.bind("data_abate", QDateTime(data_abate, QTime(0, 0)));
    q.bind("sequencia_abate", sequencia_abate);
    q.bind("codigo_empresa", codigo_empresa);
    return lerRegistro(q);
}

void Q_RegistraReimpressao(double idRegistroAbate, const QString& tipo, bool identificacao, bool couro,
                           const QString& estacao) {
    // USER on Oracle and session_user on PostgreSQL: the station's login, not the role it set.
    Query q(DBXConnection(),
            QStringLiteral(
                "INSERT INTO VORTA_MAT.REIMPRESSAO_ETIQUETA\n"
                "  (ID_REIMPRESSAO_ETIQUETA, ID_REGISTRO_ABATE, TIPO_REIMPRESSAO, IDENTIFICACAO, COURO,\n"
                "   ESTACAO_TRABALHO, USUARIO, DATA_REIMPRESSAO)\n"
                "VALUES (VORTA_MAT.SQ_REIMPRESSAO_ETIQUETA.NEXTVAL, :ID_REGISTRO_ABATE, :TIPO,\n"
                "        :IDENTIFICACAO, :COURO, :ESTACAO, TRIM(USER), SYSDATE)"));
    // The PostgreSQL text differs in the sequence call, the user and the clock. Its parameter
    // names must stay the same as in the Oracle text, since the bindings below serve both.
    q.setPostgresSql(QStringLiteral(
        "INSERT INTO VORTA_MAT.REIMPRESSAO_ETIQUETA\n"
        "  (ID_REIMPRESSAO_ETIQUETA, ID_REGISTRO_ABATE, TIPO_REIMPRESSAO, IDENTIFICACAO, COURO,\n"
        "   ESTACAO_TRABALHO, USUARIO, DATA_REIMPRESSAO)\n"
        "VALUES (nextval('vorta_mat.sq_reimpressao_etiqueta'), :ID_REGISTRO_ABATE, :TIPO,\n"
        "        :IDENTIFICACAO, :COURO, :ESTACAO, TRIM(session_user), LOCALTIMESTAMP(0))"));
    q.bind("ID_REGISTRO_ABATE", idRegistroAbate);
    q.bind("TIPO", tipo);
    q.bind("IDENTIFICACAO", identificacao ? 1.0 : 0.0);
    q.bind("COURO", couro ? 1.0 : 0.0);
    // Longer station names are cut to their first 100 characters.
    q.bind("ESTACAO", estacao.left(100));
    q.exec();
}

// Missing data is shown as a question mark: a null sequence with a blank ear tag gives "Seq. ? -
// brinco ?".
QString descreverAnimal(const Registro& r) {
    const QString seq =
        r.sequencia_abate.isNull() ? QStringLiteral("?") : inteiro(r.sequencia_abate.toDouble());
    const QString brinco = r.numero_brinco.toString().trimmed();
    return QStringLiteral("Seq. %1 - brinco %2").arg(seq, brinco.isEmpty() ? QStringLiteral("?") : brinco);
}

} // namespace EtiquetasEstacao

QString TEtiquetaEnviada::mensagem() const {
    // The three texts go into one arg() call, which replaces the markers in a single pass. A "%1"
    // inside a port or destination name is therefore left alone.
    return QStringLiteral("Etiqueta %1 enviada para %2 (%3).")
        .arg(couro ? QStringLiteral("do couro") : QStringLiteral("de identificação"), porta, destino);
}

namespace {

const QString avisoInativo = QStringLiteral(
    "O Layout (%1) parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", alterar o Layout no "
    "cadastro de Parâmetros de Compra Gado!");
const QString caminhoParametros = QStringLiteral(
    "\"Parâmetros Compra de Gado\" - Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo ");
const QString campoIdentificacao = QStringLiteral("\"Layout Etiqueta Identificação!");
const QString campoCouro = QStringLiteral("\"Layout\" em \"Imprimir Etiqueta Rastreabilidade Couro");
const QString semLayout = QStringLiteral("É necessário informar o layout a ser impresso no programa ");
// The %1 stays in place when the menu path and field name are added, and is filled with the layout
// id only when the notice is given.
const QString semSql = QStringLiteral("É necessário informar o SQL para o Layout %1, informado em: ");

} // namespace

// ativo is copied with its null, and inativo() takes null as switched on. couro keeps its default
// of false, which marks this as the identification label.
TLayoutEtiquetaEstacao LayoutIdentificacao(const TParametrosEtiquetaEstacao& p) {
    TLayoutEtiquetaEstacao l;
    l.layout = p.idLayoutEtqIdentificaAbate;
    l.ativo = p.layout_etiqueta_ativo;
    l.novo = p.novo_layout;
    l.porta = p.portaImpressora;
    l.avisoSemLayout = semLayout + caminhoParametros + campoIdentificacao;
    l.avisoSemSql = semSql + caminhoParametros + campoIdentificacao;
    return l;
}

TLayoutEtiquetaEstacao LayoutCouro(const TParametrosEtiquetaEstacao& p) {
    TLayoutEtiquetaEstacao l;
    l.layout = p.layout_etiqueta_couro;
    // Unlike the identification label's, this value is a plain double and never arrives as null. A
    // column left empty has already become 0, so the hide layout counts as inactive until it is
    // set.
    l.ativo = p.layout_etiqueta_couro_ativo;
    l.novo = p.novo_layout_etiqueta_couro;
    l.porta = p.portaImpressoraCouro;
    l.avisoSemLayout = semLayout + caminhoParametros + campoCouro + QStringLiteral(" ");
    l.avisoSemSql = semSql + caminhoParametros + campoCouro + QStringLiteral("!");
    l.couro = true;
    return l;
}

Nullable<TEtiquetaEnviada> ImprimirEtiquetaEstacao(const TLayoutEtiquetaEstacao& l,
                                                   const QVariant& idRegistro, const QVariant& cracha,
                                                   const QDate& dataAbate, const Nullable<double>& empresa,
                                                   bool reimpressao,
                                                   const std::function<void(const QString&)>& avisar) {
    // A configuration notice, then a silent stop that carries the notice's text.
    auto parar = [&](const QString& texto) {
        avisar(texto);
        throw SilentAbort(texto.trimmed());
    };
    if (!l.layout) parar(l.avisoSemLayout);
    const QString id = EtiquetasEstacao::inteiro(*l.layout);
    // Tested before the lookup, so a layout switched off in the parameters is reported as inactive
    // whether or not it has an SQL.
    if (l.inativo()) parar(avisoInativo.arg(id));
    // The lookup also requires ATIVO = 1 in the layout's own record. A layout that fails this ends
    // in the same notice as one with a blank SQL.
    const Nullable<QString> sql =
        BuscaValorCampo(QStringLiteral("VORTA_VEN.LAYOUT_EXP"), QStringLiteral("SQL"),
                        QStringLiteral("ID_LAYOUT_EXP"), id, QStringLiteral("ATIVO = 1"));
    if (!sql || sql->trimmed().isEmpty()) parar(l.avisoSemSql.arg(id));

    // The station sets the parameters the statement has; any other stays unset.
    TConsultaEtiqueta Q_SQL(*sql);
    // Each layout has its own statement and may use only some of these parameters, so each is
    // checked before it is set. The type is given apart from the value because the value may be
    // null: without a company, an empty QVariant says nothing about being a number.
    if (Q_SQL.temParametro(QStringLiteral("ID_REGISTRO_ABATE")))
        Q_SQL.setParam(QStringLiteral("ID_REGISTRO_ABATE"), idRegistro, QMetaType::fromType<double>());
    if (Q_SQL.temParametro(QStringLiteral("CRACHA")))
        Q_SQL.setParam(QStringLiteral("CRACHA"), cracha, QMetaType::fromType<QString>());
    if (Q_SQL.temParametro(QStringLiteral("DATA_ABATE")))
        Q_SQL.setParam(QStringLiteral("DATA_ABATE"), QDateTime(dataAbate, QTime(0, 0)),
                       QMetaType::fromType<QDateTime>());
    if (Q_SQL.temParametro(QStringLiteral("EMPRESA")))
        Q_SQL.setParam(QStringLiteral("EMPRESA"), empresa ? QVariant(*empresa) : QVariant(),
                       QMetaType::fromType<double>());

    // Must exist before the print calls. They are not handed this object, yet their jobs are read
    // from it afterwards.
    PortaImpressao::RegistroEnvios enviados;
    // Only a novo of exactly 1 selects the ZPL template; 0, null or any other number prints as a
    // text layout.
    if (l.modeloZpl())
        ImprimirEtiquetaZPL(Q_SQL, l.porta, *l.layout);
    else
        ImprimirLayoutTexto(Q_SQL, l.porta, *l.layout);
    if (enviados.envios().empty()) return std::nullopt; // the statement found nothing to print
    TEtiquetaEnviada e;
    e.couro = l.couro;
    e.reimpressao = reimpressao;
    e.porta = l.porta;
    // If the statement produced several jobs, the destination and resolution shown are those of
    // the last. The list cannot be empty here, so back() is valid.
    e.destino = enviados.envios().back().destino;
    e.dpi = enviados.envios().back().dpi;
    e.confirmado = true;
    // Every job's text is kept in the order sent, but confirmado holds only if all were confirmed:
    // two jobs with true and false give false.
    for (const auto& envio : enviados.envios()) {
        e.textos << envio.texto;
        e.confirmado = e.confirmado && envio.confirmado;
    }
    return e;
}
