/*
 * Finds which document a tag or short number stands for, whether the animal is already registered,
 * and which motives disqualify it. The statements are put together from shared SQL fragments with
 * named binds, run on DBXConnection() and only read. A short number goes through the three lookups
 * that BuscasNumeroCurto packs together; a tag goes to Q_VerificaDia, whose row AplicarDocumento
 * copies into the registration record. The document id found there is what Q_RegistroAbateDia and
 * Q_Desclassificacao take. Finding nothing is an ordinary answer (null, false or an empty list),
 * not an error.
 */
#include "station/ConsultasIdentificacao.h"

#include "module/U_Global_Library.h"
#include "station/ConsultasComum.h"

#include <algorithm>

namespace Consultas {

namespace {
// Documents already slaughtered are not candidates of a short number.
const QString semRegistro = QStringLiteral(
    "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)\n");
// The document's permit came with a reception that has an item in a pen of the lot.
const QString gtaNoLote =
    QStringLiteral("EXISTS (SELECT 1 FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
                   "                 JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = "
                   "I.ID_ITEM_RECEBIMENTO_GADO\n"
                   "                WHERE I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
                   "                  AND LC.ID_LOTE_ABATE = :LOTE)");

// The permits whose documents belong to the lot: those of the receptions with an item in one of
// its pens, or (CADASTRAR_GTA_LOTE_ABATE = 1) those attached to the lot. Lookups start here, so
// their cost follows the lot and not the plant's whole history.
const QString gtasDoLote = QStringLiteral(
    "SELECT G.ID_GTA\n"
    "          FROM VORTA_PEC.LOTE_ABATE L\n"
    "          JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
    "          LEFT JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
    "          JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
    "          JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = "
    "LC.ID_ITEM_RECEBIMENTO_GADO\n"
    "          JOIN VORTA_PEC.GTA G ON G.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO\n"
    "         WHERE L.ID_LOTE_ABATE = :LOTE\n"
    "           AND COALESCE(P.CADASTRAR_GTA_LOTE_ABATE, 0) = 0\n"
    "        UNION\n"
    "        SELECT G.ID_GTA\n"
    "          FROM VORTA_PEC.LOTE_ABATE L\n"
    "          JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
    "          JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
    "          JOIN VORTA_PEC.GTA G ON G.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
    "         WHERE L.ID_LOTE_ABATE = :LOTE\n"
    "           AND P.CADASTRAR_GTA_LOTE_ABATE = 1");

// The cut counts characters and not entries, so the last one may be left incomplete: "ABC" and
// "DEF" cut to 5 give "ABC,D".
QString cortar(const QStringList& partes, int tamanho) {
    return partes.join(',').left(tamanho);
}
} // namespace

namespace Sql {

// The backslash is doubled before % and _ get theirs; in another order the added escapes would be
// doubled too. A tag 12_5 is thus searched as 12\_5. The second condition takes six characters
// from position 10, which a suffix search misses when a further digit follows them. The UNION in
// gtasDoLote gives each permit once, so a reception spread over several pens does not repeat its
// documents. Age is the stored one or, when that is null, the whole months from birth until today.
QString Q_VerificaDia() {
    // The tag is matched as a suffix: its own % and _ are plain characters, not wildcards.
    return QStringLiteral("SELECT D.ID_DIA, D.SEXO,\n"
                          "       COALESCE(D.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE, D.DATA_NASCIMENTO))) "
                          "IDADE_MESES,\n"
                          "       D.ID_RACA, RA.DESCRICAO DESCRICAO_RACA\n"
                          "  FROM (") +
           gtasDoLote +
           QStringLiteral(
               ") GL\n"
               "  JOIN VORTA_PEC.DIA D ON D.ID_GTA = GL.ID_GTA\n"
               "  LEFT JOIN VORTA_PEC.RACA RA ON RA.ID_RACA = D.ID_RACA\n"
               " WHERE (D.NUMERO_DIA LIKE '%' || REPLACE(REPLACE(REPLACE(:DIA, '\\', '\\\\'), '%', "
               "'\\%'), '_', '\\_') ESCAPE '\\'\n"
               "        OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA)\n"
               " ORDER BY CASE WHEN D.NUMERO_DIA = :DIA THEN 0 ELSE 1 END, D.NUMERO_DIA");
}

// The permits are tested with IN instead of being joined, so a document stays one row even when
// its reception has items in several pens of the lot. Ordering by number makes the first row the
// same on each call.
QString Q_SISBOVLote() {
    return QStringLiteral(
               "SELECT D.NUMERO_DIA\n"
               "  FROM VORTA_PEC.DIA D\n"
               " WHERE D.ID_GTA IN (SELECT G.ID_GTA\n"
               "                      FROM VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
               "                      JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
               "                        ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO\n"
               "                      JOIN VORTA_PEC.GTA G ON G.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO\n"
               "                     WHERE LC.ID_LOTE_ABATE = :LOTE)\n"
               "   AND SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV\n") +
           semRegistro + QStringLiteral(" ORDER BY D.NUMERO_DIA");
}

} // namespace Sql

// Searches the whole plant, not one lot or company. The six digits sit at positions 8 to 13 of a
// 14-character number and 10 to 15 of a 16-character one: 12345678901234 gives 890123. Another
// length gives NULL and never matches. The document with the latest slaughter date wins, the
// lowest number breaking ties, and QTDE_DATA counts the candidates of that date alone: with two on
// the 10th and one on the 9th, the row is from the 10th and the count is 2. Slaughtered documents
// are removed before the counting.
Nullable<Regras::Linha14Digitos> Q_14Digitos(const QString& sisbov) {
    Query q(DBXConnection(),
            QStringLiteral(
                "SELECT X.NUMERO_DIA, X.SISBOV, X.DATA_ABATE, X.QTDE_DATA\n"
                "  FROM (SELECT D.NUMERO_DIA,\n"
                "               CASE WHEN LENGTH(D.NUMERO_DIA) = 14 THEN SUBSTR(D.NUMERO_DIA, 8, 6)\n"
                "                    WHEN LENGTH(D.NUMERO_DIA) = 16 THEN SUBSTR(D.NUMERO_DIA, 10, 6) END "
                "SISBOV,\n"
                "               O.DATA_ABATE,\n"
                "               COUNT(*) OVER (PARTITION BY O.DATA_ABATE) QTDE_DATA,\n"
                "               ROW_NUMBER() OVER (ORDER BY O.DATA_ABATE DESC NULLS LAST, D.NUMERO_DIA) "
                "ORDEM\n"
                "          FROM VORTA_PEC.DIA D\n"
                "          JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
                "          JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = "
                "G.ID_RECEBIMENTO_GADO\n"
                "          JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = "
                "RG.ID_ORDEM_COMPRA_GADO\n"
                "         WHERE CASE WHEN LENGTH(D.NUMERO_DIA) = 14 THEN SUBSTR(D.NUMERO_DIA, 8, 6)\n"
                "                    WHEN LENGTH(D.NUMERO_DIA) = 16 THEN SUBSTR(D.NUMERO_DIA, 10, 6) END = "
                ":SISBOV\n") +
                semRegistro +
                QStringLiteral("       ) X\n"
                               " WHERE X.ORDEM = 1"));
    q.bind("SISBOV", sisbov);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return Regras::Linha14Digitos{q.text("NUMERO_DIA"), q.number("QTDE_DATA")};
}

// Narrower than Q_14Digitos: only purchase orders of this company and slaughter date count, and
// the digits are read at position 10 alone. COUNT(*) OVER () puts the total on each row, so
// reading the first gives both the lowest number and how many documents share the short one. A
// QUANTIDADE above 1 tells the caller that the short number is ambiguous.
Nullable<Regras::LinhaSisbov> Q_SISBOV(const QDate& dataAbate, double empresa, const QString& sisbov) {
    Query q(DBXConnection(),
            QStringLiteral(
                "SELECT D.NUMERO_DIA, SUBSTR(D.NUMERO_DIA, 10, 6) SISBOV, COUNT(*) OVER () QUANTIDADE\n"
                "  FROM VORTA_PEC.DIA D\n"
                "  JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
                "  JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
                "  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO\n"
                " WHERE O.DATA_ABATE = :DATA_ABATE\n"
                "   AND O.CODIGO_EMPRESA = :EMPRESA\n"
                "   AND SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV\n") +
                semRegistro + QStringLiteral(" ORDER BY D.NUMERO_DIA"));
    bindData(q, "DATA_ABATE", dataAbate);
    q.bind("EMPRESA", empresa);
    q.bind("SISBOV", sisbov);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return Regras::LinhaSisbov{q.text("NUMERO_DIA"), q.number("QUANTIDADE")};
}

// No count comes back here: when several documents of the lot share the digits, the lowest number
// is returned and nothing shows that there were others.
Nullable<QString> Q_SISBOVLote(double idLote, const QString& sisbov) {
    Query q(DBXConnection(), Sql::Q_SISBOVLote());
    q.bind("LOTE", idLote);
    q.bind("SISBOV", sisbov);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return q.text("NUMERO_DIA");
}

// No query runs here; each one runs when the rules call its function. Date, company and lot are
// captured by value because the functions outlive this call, so they must be built again when the
// lot or the date changes.
Regras::BuscasNumeroCurto BuscasNumeroCurto(const QDate& dataAbate, double empresa, double idLote) {
    return {[](const QString& s) { return Q_14Digitos(s); },
            [dataAbate, empresa](const QString& s) { return Q_SISBOV(dataAbate, empresa, s); },
            [idLote](const QString& s) { return Q_SISBOVLote(idLote, s); }};
}

// Several documents may end in the same digits. The statement puts one equal to the whole tag
// first and the rest in number order, and only the first row is used. The columns are read through
// numero and texto so that a missing sex, age or breed stays null.
Nullable<LinhaDia> Q_VerificaDia(double idLote, const QString& tag) {
    Query q(DBXConnection(), Sql::Q_VerificaDia());
    q.bind("LOTE", idLote);
    q.bind("DIA", tag);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return LinhaDia{numero(q, "ID_DIA"), texto(q, "SEXO"), numero(q, "IDADE_MESES"), numero(q, "ID_RACA"),
                    texto(q, "DESCRICAO_RACA")};
}

void AplicarDocumento(TRegistroAbate& reg, const Nullable<LinhaDia>& dia) {
    // Without a document a default LinhaDia is copied, so id, sex, age and breed left by the
    // previous tag are overwritten and do not stay with the next animal.
    const LinhaDia d = dia.value_or(LinhaDia{});
    reg.DIA.idDIA = d.idDia;
    reg.DIA.sexo.value = d.sexo;
    reg.DIA.idade.meses = d.idadeMeses;
    reg.DIA.Raca.idRaca = d.idRaca;
    reg.DIA.Raca.descricao = d.descricaoRaca;
}

namespace {
// One statement serves both checks: :TIPO opens one side of the OR, and the caller passes null for
// the values of the other side. The 'BRINCO' side also leaves out tags that are markers of the
// lot's destination, as those repeat by nature. One matching row is enough for true; QUANTIDADE is
// not read.
bool registroAbate(const QString& tipo, const QDate& dataAbate, const Nullable<QString>& brinco,
                   const Nullable<double>& idLote, const Nullable<double>& idDia) {
    Query q(DBXConnection(),
            QStringLiteral(
                "SELECT R.ID_REGISTRO_ABATE, COUNT(*) OVER () QUANTIDADE\n"
                "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
                " WHERE R.DATA_ABATE = :DATA_ABATE\n"
                "   AND ((:TIPO = 'DIA' AND R.ID_DIA = :ID_DIA)\n"
                "     OR (:TIPO = 'BRINCO' AND R.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
                "         AND R.NUMERO_BRINCO = :NUMERO_BRINCO\n"
                "         AND R.NUMERO_BRINCO NOT IN (SELECT V.IDENTIFICACAO_SIGLA\n"
                "                                       FROM VORTA_PEC.V_SIGLA_IDENT_RASTREABILIDADE V\n"
                "                                       JOIN VORTA_PEC.LOTE_ABATE L\n"
                "                                         ON L.ID_DESTINO_ABATE = V.ID_DESTINO_PROCEDENCIA\n"
                "                                      WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE)))"));
    q.bind("TIPO", tipo);
    bindData(q, "DATA_ABATE", dataAbate);
    // Each named value is bound in both modes, null or not, because the statement's text always
    // contains all of them.
    bindTexto(q, "NUMERO_BRINCO", brinco);
    bindNumero(q, "ID_LOTE_ABATE", idLote);
    bindNumero(q, "ID_DIA", idDia);
    q.exec();
    return !q.isEmpty();
}
} // namespace

// The lot plays no part: a document registered on that date in whichever lot counts as repeated.
bool Q_RegistroAbateDia(const QDate& dataAbate, double idDia) {
    return registroAbate(QStringLiteral("DIA"), dataAbate, std::nullopt, std::nullopt, idDia);
}

bool Q_RegistroAbateBrinco(const QDate& dataAbate, const QString& numeroBrinco, double idLote,
                           const TSiglaRastreabilidade& siglas) {
    // A lot whose destination names no markers still has the station's ones; an animal without
    // a tag may come any number of times.
    if (Regras::EhMarcador(numeroBrinco, siglas)) return false;
    // The tag is compared within this lot only, so the same number registered in another lot on
    // that date does not count here.
    return registroAbate(QStringLiteral("BRINCO"), dataAbate, numeroBrinco, idLote, std::nullopt);
}

// Gathers motives from two histories: the permit's (ORIGEM 1), used only when its reception has an
// item in a pen of this lot, and the document's own (ORIGEM 2), which has no lot condition. In
// both, the row must have DESCLASSIFICADO = 1 and the destination must mark that motive with
// DESCLASSIFICA = 1. The result has one line per distinct motive and classification, each carrying
// the totals of all rows: (A,X), (B,X), (A,X) give two lines, both with qtdeLinhas 3 and motivosAb
// "A,B,A".
QList<LinhaDesclassificacao> Q_Desclassificacao(double idLote, double idDia, const QString& siglaDestino) {
    // %1 stands for the motive column, which has a different alias in each half of the union; arg
    // fills it in once for each.
    const QString motivoDoDestino = QStringLiteral(
        "EXISTS (SELECT 1 FROM VORTA_PEC.DESTINO_ABATE_MOTIVO DM\n"
        "                  JOIN VORTA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = DM.ID_DESTINO_ABATE\n"
        "                 WHERE DA.SIGLA = :SIGLA_DESTINO\n"
        "                   AND DM.MOTIVO_DESCLASSIFICACAO = %1\n"
        "                   AND DM.DESCLASSIFICA = 1)");
    // gtaNoLote refers to the permit by the alias G, so the first half must keep that alias. It is
    // copied before its :LOTE is renamed to this statement's :ID_LOTE_ABATE, because replace
    // changes the string it works on. UNION ALL keeps equal rows, which the count below includes.
    QString sql =
        QStringLiteral(
            "SELECT H.MOTIVO, H.RESULTADO_CLASSIFICACAO, H.DESCRICAO\n"
            "  FROM (SELECT HG.MOTIVO_DESCLASSIFICACAO MOTIVO, HG.RESULTADO_CLASSIFICACAO, M.DESCRICAO,\n"
            "               HG.DATA_REGISTRO, 1 ORIGEM\n"
            "          FROM VORTA_PEC.DIA D\n"
            "          JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
            "          JOIN VORTA_PEC.HISTORICO_ANOMALIA_GTA HG ON HG.ID_GTA = G.ID_GTA\n"
            "          JOIN VORTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = HG.MOTIVO_DESCLASSIFICACAO\n"
            "         WHERE D.ID_DIA = :DIA\n"
            "           AND HG.DESCLASSIFICADO = 1\n"
            "           AND ") +
        QString(gtaNoLote).replace(QLatin1String(":LOTE"), QLatin1String(":ID_LOTE_ABATE")) +
        QStringLiteral("\n           AND ") +
        motivoDoDestino.arg(QStringLiteral("HG.MOTIVO_DESCLASSIFICACAO")) +
        QStringLiteral(
            "\n        UNION ALL\n"
            "        SELECT HD.MOTIVO_DESCLASSIFICACAO, HD.RESULTADO_CLASSIFICACAO, M.DESCRICAO,\n"
            "               HD.DATA_REGISTRO, 2\n"
            "          FROM VORTA_PEC.HISTORICO_ANOMALIA_DIA HD\n"
            "          JOIN VORTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = HD.MOTIVO_DESCLASSIFICACAO\n"
            "         WHERE HD.ID_DIA = :DIA\n"
            "           AND HD.DESCLASSIFICADO = 1\n"
            "           AND ") +
        motivoDoDestino.arg(QStringLiteral("HD.MOTIVO_DESCLASSIFICACAO")) +
        QStringLiteral(") H\n"
                       " ORDER BY H.ORIGEM, H.DATA_REGISTRO, H.MOTIVO");
    Query q(DBXConnection(), sql);
    q.bind("ID_LOTE_ABATE", idLote);
    q.bind("DIA", idDia);
    q.bind("SIGLA_DESTINO", siglaDestino);
    q.exec();
    QList<LinhaDesclassificacao> linhas;
    QStringList descricoes, motivos;
    for (; !q.eof(); q.next()) {
        const QString motivo = q.text("MOTIVO"), resultado = q.text("RESULTADO_CLASSIFICACAO");
        // Description and motive are collected before the repeat test, so repeated rows still
        // enter the totals.
        descricoes << q.text("DESCRICAO");
        motivos << motivo;
        // Repeats are judged on motive and result together: one motive with two results stays as
        // two lines. The first occurrence keeps its place, so the permit's motives come before the
        // document's, older ones first.
        const bool repetido = std::any_of(linhas.begin(), linhas.end(), [&](const LinhaDesclassificacao& l) {
            return l.motivo == motivo && l.resultadoClassificacao == resultado;
        });
        if (!repetido) linhas.append({motivo, resultado, 0, QString(), QString()});
    }
    // A second pass, because the totals are known only after the last row. At 40 characters,
    // thirteen two-letter motives fit (38 with their commas), while a fourteenth makes 41 and
    // loses its last letter.
    for (LinhaDesclassificacao& l : linhas) {
        l.qtdeLinhas = int(descricoes.size());
        l.descricao = cortar(descricoes, 100);
        l.motivosAb = cortar(motivos, 40);
    }
    return linhas;
}

// Reads what was noted of the animal in the pens. Unlike Q_VerificaDia it has no suffix search:
// the tag must be the whole number or the six digits from position 10. An animal registered more
// than once in the lot gives its highest ID_REGISTRO_CURRAL, and the left joins keep the row when
// age or breed was not filled in.
Nullable<LinhaDiaCurral> Q_VerificaDiaCurral(double idLote, const QString& tag) {
    Query q(DBXConnection(),
            QStringLiteral("SELECT RC.SEXO, RC.ID_IDADE, I.CODIGO_IDADE, RC.IDADE_MESES, RC.ID_RACA,\n"
                           "       RA.DESCRICAO DESCRICAO_RACA\n"
                           "  FROM VORTA_PEC.REGISTRO_CURRAL RC\n"
                           "  JOIN VORTA_PEC.DIA D ON D.ID_DIA = RC.ID_DIA\n"
                           "  LEFT JOIN VORTA_PEC.IDADE I ON I.ID_IDADE = RC.ID_IDADE\n"
                           "  LEFT JOIN VORTA_PEC.RACA RA ON RA.ID_RACA = RC.ID_RACA\n"
                           " WHERE RC.ID_LOTE_ABATE = :LOTE\n"
                           "   AND (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA)\n"
                           " ORDER BY RC.ID_REGISTRO_CURRAL DESC"));
    q.bind("LOTE", idLote);
    q.bind("DIA", tag);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return LinhaDiaCurral{texto(q, "SEXO"),         numero(q, "ID_IDADE"), numero(q, "CODIGO_IDADE"),
                          numero(q, "IDADE_MESES"), numero(q, "ID_RACA"),  texto(q, "DESCRICAO_RACA")};
}

namespace {
// Documents of a tag, whatever lot or day (the plain number, the 16-character form, the short one).
const QString documentosDoBrinco =
    QStringLiteral("SELECT D.ID_DIA, D.ID_GTA FROM VORTA_PEC.DIA D\n"
                   "                 WHERE D.NUMERO_DIA = :BRINCO\n"
                   "                    OR D.NUMERO_DIA = '0' || CAST(:BRINCO AS VARCHAR(30))\n"
                   "                    OR (LENGTH(CAST(:BRINCO AS VARCHAR(30))) = 6 AND "
                   "SUBSTR(D.NUMERO_DIA, 10, 6) = :BRINCO)");
} // namespace

// Tells which other lot of the same day and company the tag belongs to. documentosDoBrinco is
// placed twice, once to choose the lot and once for ABATIDO, and accepts the number as given, with
// a 0 in front (123456789012345 finds 0123456789012345), or as six digits from position 10.
// ABATIDO is 1 when such a document is already registered on that date, whatever the lot. Among
// several lots, the lowest SEQUENCIA is returned.
Nullable<Regras::BrincoOutroLote> Q_BrincoOutroLote(const QDate& dataAbate, double empresa, double idLote,
                                                    const QString& tag) {
    // The day's lots are few: each is asked whether a permit of its own (attached, or of a
    // reception in one of its pens) carries a document of the tag. No subquery in a join
    // condition, which Oracle refuses in places.
    Query q(
        DBXConnection(),
        // The first lot in order, numbered rather than cut with FETCH FIRST (Oracle 12c).
        QStringLiteral("SELECT NUMERO_LOTE, SEQUENCIA, ABATIDO FROM (\n"
                       "SELECT L.NUMERO_LOTE, L.SEQUENCIA,\n"
                       "       ROW_NUMBER() OVER (ORDER BY L.SEQUENCIA, L.NUMERO_LOTE) RN,\n"
                       "       CASE WHEN EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R\n"
                       "                          WHERE R.DATA_ABATE = :DATA_ABATE\n"
                       "                            AND R.ID_DIA IN (SELECT DB.ID_DIA FROM (") +
            documentosDoBrinco +
            QStringLiteral(
                ") DB))\n"
                "            THEN 1 ELSE 0 END ABATIDO\n"
                "  FROM VORTA_PEC.LOTE_ABATE L\n"
                "  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
                " WHERE L.DATA = :DATA_ABATE\n"
                "   AND O.CODIGO_EMPRESA = :EMPRESA\n"
                "   AND L.ID_LOTE_ABATE <> :LOTE\n"
                "   AND EXISTS (SELECT 1 FROM (") +
            documentosDoBrinco +
            QStringLiteral(
                ") DB\n"
                "                 JOIN VORTA_PEC.GTA G ON G.ID_GTA = DB.ID_GTA\n"
                "                WHERE G.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
                "                   OR EXISTS (SELECT 1 FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
                "                                JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
                "                                  ON LC.ID_ITEM_RECEBIMENTO_GADO = "
                "I.ID_ITEM_RECEBIMENTO_GADO\n"
                "                               WHERE I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
                "                                 AND LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE))\n"
                ") X WHERE RN = 1"));
    // Blanks around the tag would defeat both the equality and the LENGTH = 6 test of the short
    // form, so they are removed first.
    q.bind("BRINCO", tag.trimmed());
    bindData(q, "DATA_ABATE", dataAbate);
    q.bind("EMPRESA", empresa);
    q.bind("LOTE", idLote);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return Regras::BrincoOutroLote{q.number("NUMERO_LOTE"), q.number("SEQUENCIA"), q.number("ABATIDO") == 1};
}

// Looks for the tag on dates other than dataAbate, later ones included. A registration matches by
// the tag written in it or by its document, so one saved under the short number is still found
// from the full one through ID_DIA. With registrations on the 3rd and the 5th, a search from the
// 6th returns the 5th; within one date the highest sequence wins.
Nullable<Regras::BrincoOutroDia> Q_BrincoOutroDia(const QDate& dataAbate, const QString& tag) {
    Query q(
        DBXConnection(),
        // The latest registration, numbered rather than cut with FETCH FIRST (Oracle 12c).
        QStringLiteral("SELECT DATA_ABATE, NUMERO_LOTE, SEQUENCIA_ABATE FROM (\n"
                       "SELECT R.DATA_ABATE, L.NUMERO_LOTE, R.SEQUENCIA_ABATE,\n"
                       "       ROW_NUMBER() OVER (ORDER BY R.DATA_ABATE DESC, R.SEQUENCIA_ABATE DESC) RN\n"
                       "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
                       "  LEFT JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
                       " WHERE R.DATA_ABATE <> :DATA_ABATE\n"
                       "   AND (R.NUMERO_BRINCO = :BRINCO\n"
                       "        OR R.ID_DIA IN (SELECT DB.ID_DIA FROM (") +
            documentosDoBrinco +
            QStringLiteral(") DB))\n"
                           ") X WHERE RN = 1"));
    q.bind("BRINCO", tag.trimmed());
    bindData(q, "DATA_ABATE", dataAbate);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    const Nullable<QDateTime> data = q.asDateTime("DATA_ABATE");
    // The lot comes from a left join, so its number may be null although the registration was
    // found.
    return Regras::BrincoOutroDia{data ? data->date() : QDate(), numero(q, "NUMERO_LOTE"),
                                  numero(q, "SEQUENCIA_ABATE")};
}

// The date is part of the condition, so a badge used on one day may be used again on another. The
// bind is called :BRINCO but holds the badge, compared with CRACHA.
bool Q_VerificaCracha(const QString& cracha, const QDate& dataAbate) {
    Query q(DBXConnection(), QStringLiteral("SELECT 1 EXISTE FROM VORTA_PEC.REGISTRO_ABATE\n"
                                            " WHERE CRACHA = :BRINCO\n"
                                            "   AND DATA_ABATE = :DATA"));
    q.bind("BRINCO", cracha);
    bindData(q, "DATA", dataAbate);
    q.exec();
    return !q.isEmpty();
}

// In SQL a comparison with NULL is never true, so a null lot or a null tag finds no row and gives
// false: animals without an RFID tag do not count as repeats of each other. No date is needed, as
// the search stays within one lot.
bool Q_VerificaIdentificadorRFIDLote(const Nullable<double>& idLote, const Nullable<QString>& tagRFID) {
    Query q(DBXConnection(), QStringLiteral("SELECT ID_LOTE_ABATE FROM VORTA_PEC.REGISTRO_ABATE\n"
                                            " WHERE ID_LOTE_ABATE = :LOTE\n"
                                            "   AND TAG_RFID = :TAG_RFID"));
    bindNumero(q, "LOTE", idLote);
    bindTexto(q, "TAG_RFID", tagRFID);
    q.exec();
    return !q.isEmpty();
}

} // namespace Consultas
