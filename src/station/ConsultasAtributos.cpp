#include "station/ConsultasAtributos.h"

#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasComum.h"
#include "station/RegrasLeitura.h"

#include <cmath>

namespace Consultas {

namespace {
// An age code as the operator typed it; anything that is not a finite number is no code.
Nullable<double> codigoDigitado(const QString& texto) {
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}
} // namespace

Nullable<LinhaIdade> Q_Idade(int mes, const Nullable<double>& idadeMeses,
                             const Nullable<double>& codigoIdade) {
    Query q(DBXConnection(),
            QStringLiteral("SELECT * FROM VORTA_PEC.IDADE\n"
                           " WHERE (:MES = 1 AND :IDADE_MESES BETWEEN MESES_INICIO AND MESES_FIM)\n"
                           "    OR (:MES = 0 AND CODIGO_IDADE = :CODIGO_IDADE)\n"
                           " ORDER BY MESES_INICIO"));
    q.bind("MES", mes);
    bindNumero(q, "IDADE_MESES", idadeMeses);
    bindNumero(q, "CODIGO_IDADE", codigoIdade);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return LinhaIdade{q.number("ID_IDADE"), q.number("CODIGO_IDADE"), q.text("DESCRICAO"),
                      numero(q, "MESES_INICIO"), numero(q, "MESES_FIM")};
}

Nullable<LinhaIdade> IdadePorMeses(double meses) {
    return Q_Idade(1, meses, std::nullopt);
}
Nullable<LinhaIdade> IdadePorCodigo(double codigo) {
    return Q_Idade(0, std::nullopt, codigo);
}

void BuscarFaixaIdade(TRegistroAbate& reg, const QString& textoIdade) {
    reg.idade.codigoFaixa = codigoDigitado(textoIdade);
    const Nullable<LinhaIdade> faixa =
        reg.idade.codigoFaixa ? IdadePorCodigo(*reg.idade.codigoFaixa) : Nullable<LinhaIdade>();
    reg.idade.idFaixa = faixa ? Nullable<double>(faixa->idIdade) : std::nullopt;
    reg.idade.faixaInicial = faixa ? faixa->mesesInicio : std::nullopt;
    reg.idade.faixaFinal = faixa ? faixa->mesesFim : std::nullopt;
    AtualizarGenerosPermitidos(reg.idade.idFaixa);
}

bool IdadeCadastrada(const QString& codigo) {
    const Nullable<double> c = codigoDigitado(codigo);
    if (!c) return false;
    Query q(DBXConnection(),
            QStringLiteral("SELECT 1 EXISTE FROM VORTA_PEC.IDADE WHERE CODIGO_IDADE = :id_dade"));
    q.bind("id_dade", codigo.trimmed());
    q.exec();
    return !q.isEmpty();
}

namespace {
// Q_ValidaIdadeGenero: genders that list the age band, or that list no band at all.
const QString generosDaIdade =
    QStringLiteral("SELECT DISTINCT G.ID_GENERO\n"
                   "  FROM VORTA_PEC.GENERO G\n"
                   "  JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_GENERO = G.ID_GENERO\n"
                   " WHERE (E.ID_ESPECIE_GADO = :ID_ESPECIE_GADO OR :ID_ESPECIE_GADO = 0)\n"
                   "   AND (EXISTS (SELECT 1 FROM VORTA_PEC.GENERO_IDADE GI\n"
                   "                 WHERE GI.ID_GENERO = G.ID_GENERO\n"
                   "                   AND (GI.ID_IDADE = :ID_IDADE OR :ID_IDADE = 0))\n"
                   "        OR NOT EXISTS (SELECT 1 FROM VORTA_PEC.GENERO_IDADE GI\n"
                   "                        WHERE GI.ID_GENERO = G.ID_GENERO))");
} // namespace

QList<double> Q_ValidaIdadeGenero(double idEspecieGado, double idIdade) {
    Query q(DBXConnection(), generosDaIdade + QStringLiteral("\n ORDER BY G.ID_GENERO"));
    q.bind("ID_ESPECIE_GADO", idEspecieGado);
    q.bind("ID_IDADE", idIdade);
    q.exec();
    QList<double> generos;
    for (; !q.eof(); q.next())
        generos.append(q.number("ID_GENERO"));
    return generos;
}

void CarregarGenerosPermitidos(double idIdade, double idEspecieGado) {
    for (double g : Q_ValidaIdadeGenero(idEspecieGado, idIdade))
        InsereClausulaIn(ChaveGeneros, QVariant(g));
}

namespace Sql {
// Key 10 emptied and filled with the genders of the band in one statement (one write, one
// commit, instead of a delete, a query and an insert per gender, each committed on its own).
// Without a band the key only empties.
QString AtualizarGenerosPermitidos() {
    // A block counts a placeholder once while the driver binds each occurrence: each value is
    // named once and kept in a variable.
    QString generos = generosDaIdade;
    generos.replace(QStringLiteral(":ID_ESPECIE_GADO"), QStringLiteral("V_ID_ESPECIE_GADO"))
        .replace(QStringLiteral(":ID_IDADE"), QStringLiteral("V_ID_IDADE"));
    return QStringLiteral("DECLARE\n"
                          "  V_CHAVE NUMBER := :CHAVE;\n"
                          "  V_ID_ESPECIE_GADO NUMBER := :ID_ESPECIE_GADO;\n"
                          "  V_ID_IDADE NUMBER := :ID_IDADE;\n"
                          "BEGIN\n"
                          "  DELETE VORTA.CLAUSULA_IN WHERE CHAVE = V_CHAVE;\n"
                          "  INSERT INTO VORTA.CLAUSULA_IN ( CHAVE , NUMERO )\n"
                          "  SELECT V_CHAVE, X.ID_GENERO\n"
                          "    FROM (") +
           generos +
           QStringLiteral(") X\n"
                          "   WHERE V_ID_IDADE IS NOT NULL;\n"
                          "END;");
}
QString AtualizarGenerosPermitidosPostgres() {
    return QStringLiteral("WITH LIMPEZA AS (DELETE FROM VORTA.CLAUSULA_IN WHERE CHAVE = :CHAVE)\n"
                          "INSERT INTO VORTA.CLAUSULA_IN ( CHAVE , NUMERO )\n"
                          "SELECT CAST(:CHAVE AS NUMERIC), X.ID_GENERO\n"
                          "  FROM (") +
           generosDaIdade +
           QStringLiteral(") X\n"
                          " WHERE CAST(:ID_IDADE AS NUMERIC) IS NOT NULL");
}
} // namespace Sql

void AtualizarGenerosPermitidos(const Nullable<double>& idIdade) {
    // Animal after animal the band is often the same: the session's key 10 already holds it.
    const QString conteudo =
        QStringLiteral("generos da faixa %1").arg(idIdade ? QString::number(*idIdade) : "-");
    if (ConteudoClausulaIn(ChaveGeneros) == conteudo) return;
    MarcarConteudoClausulaIn(ChaveGeneros, QString());
    Query q(DBXConnection(), Sql::AtualizarGenerosPermitidos());
    q.setPostgresSql(Sql::AtualizarGenerosPermitidosPostgres());
    q.bind("CHAVE", ChaveGeneros);
    q.bind("ID_ESPECIE_GADO", 0.0);
    bindNumero(q, "ID_IDADE", idIdade);
    q.exec();
    MarcarConteudoClausulaIn(ChaveGeneros, conteudo);
}

QList<ItemLista> Q_Genero(const Nullable<double>& idLoteAbate, const QString& sexo) {
    Query q(
        DBXConnection(),
        QStringLiteral("SELECT E.ID_ESPECIE_GADO, E.DESCRICAO\n"
                       "  FROM VORTA_PEC.ESPECIE_GADO E\n"
                       " WHERE E.ATIVO = 1\n"
                       "   AND (E.SEXO = :sexo OR :sexo = 'X')\n"
                       "   AND E.ID_GENERO IN (SELECT C.NUMERO FROM VORTA.CLAUSULA_IN C WHERE C.CHAVE = 10)\n"
                       "   AND ((SELECT P.ABATE_GENERO_NAO_NEGOCIADO\n"
                       "           FROM VORTA_PEC.LOTE_ABATE L\n"
                       "           JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = "
                       "L.ID_ORDEM_COMPRA_GADO\n"
                       "           JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
                       "          WHERE L.ID_LOTE_ABATE = :id_lote_abate) = 1\n"
                       "        OR EXISTS (SELECT 1 FROM VORTA_PEC.ITEM_ORDEM_COMPRA_GADO IO\n"
                       "                     JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_ORDEM_COMPRA_GADO = "
                       "IO.ID_ORDEM_COMPRA_GADO\n"
                       "                    WHERE L.ID_LOTE_ABATE = :id_lote_abate\n"
                       "                      AND IO.ID_ESPECIE_GADO = E.ID_ESPECIE_GADO))\n"
                       " ORDER BY E.DESCRICAO"));
    bindNumero(q, "id_lote_abate", idLoteAbate);
    q.bind("sexo", sexo);
    q.exec();
    QList<ItemLista> itens;
    for (; !q.eof(); q.next())
        itens.append({q.number("ID_ESPECIE_GADO"), q.text("DESCRICAO")});
    return itens;
}

bool ExisteClassificacaoPesagem(int codigoEmpresa, int idEspecieGado) {
    Query q(DBXConnection(), QStringLiteral("SELECT 1 EXISTE FROM VORTA_PEC.CLASSIFICACAO_PESAGEM\n"
                                            " WHERE CODIGO_EMPRESA = :codigo_empresa\n"
                                            "   AND ID_ESPECIE_GADO = :id_especie_gado"));
    q.bind("codigo_empresa", codigoEmpresa);
    q.bind("id_especie_gado", idEspecieGado);
    q.exec();
    return !q.isEmpty();
}

bool SexoConfereComGenero(const Nullable<double>& idEspecieGado, const Nullable<QString>& sexo) {
    Query q(DBXConnection(), QStringLiteral("SELECT SEXO sexo_genero FROM VORTA_PEC.ESPECIE_GADO\n"
                                            " WHERE ID_ESPECIE_GADO = :id_especie_gado"));
    bindNumero(q, "id_especie_gado", idEspecieGado);
    q.exec();
    if (q.isEmpty()) return true;
    return q.asText("sexo_genero") == sexo;
}

LinhaGta Q_Gta(double idLoteAbate) {
    static const char* const faixas[] = {"FAIXA1_M", "FAIXA1_F", "FAIXA2_M", "FAIXA2_F", "FAIXA3_M",
                                         "FAIXA3_F", "FAIXA4_M", "FAIXA4_F", "FAIXA5_M", "FAIXA5_F"};
    Query q(
        DBXConnection(),
        QStringLiteral(
            "SELECT SUM(G.FAIXA1_M) FAIXA1_M, SUM(G.FAIXA1_F) FAIXA1_F, SUM(G.FAIXA2_M) FAIXA2_M,\n"
            "       SUM(G.FAIXA2_F) FAIXA2_F, SUM(G.FAIXA3_M) FAIXA3_M, SUM(G.FAIXA3_F) FAIXA3_F,\n"
            "       SUM(G.FAIXA4_M) FAIXA4_M, SUM(G.FAIXA4_F) FAIXA4_F, SUM(G.FAIXA5_M) FAIXA5_M,\n"
            "       SUM(G.FAIXA5_F) FAIXA5_F,\n"
            "       SUM(COALESCE(G.FAIXA1_M, 0) + COALESCE(G.FAIXA2_M, 0) + COALESCE(G.FAIXA3_M, 0)\n"
            "           + COALESCE(G.FAIXA4_M, 0) + COALESCE(G.FAIXA5_M, 0)) QTD_MACHO,\n"
            "       SUM(COALESCE(G.FAIXA1_F, 0) + COALESCE(G.FAIXA2_F, 0) + COALESCE(G.FAIXA3_F, 0)\n"
            "           + COALESCE(G.FAIXA4_F, 0) + COALESCE(G.FAIXA5_F, 0)) QTD_FEMEA,\n"
            "       (SELECT COUNT(*) FROM VORTA_PEC.DIA D\n"
            "         WHERE D.ID_GTA IN (SELECT G2.ID_GTA FROM VORTA_PEC.GTA G2\n"
            "                             WHERE G2.ID_RECEBIMENTO_GADO IN (\n"
            "                                   SELECT I.ID_RECEBIMENTO_GADO\n"
            "                                     FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
            "                                     JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
            "                                       ON LC.ID_ITEM_RECEBIMENTO_GADO = "
            "I.ID_ITEM_RECEBIMENTO_GADO\n"
            "                                    WHERE LC.ID_LOTE_ABATE = :ID_LOTE_ABATE))) QUANTIDADE_DIA\n"
            "  FROM VORTA_PEC.GTA G\n"
            " WHERE G.ID_RECEBIMENTO_GADO IN (SELECT I.ID_RECEBIMENTO_GADO\n"
            "                                   FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
            "                                   JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
            "                                     ON LC.ID_ITEM_RECEBIMENTO_GADO = "
            "I.ID_ITEM_RECEBIMENTO_GADO\n"
            "                                  WHERE LC.ID_LOTE_ABATE = :ID_LOTE_ABATE)"));
    q.bind("ID_LOTE_ABATE", idLoteAbate);
    q.exec();
    LinhaGta g;
    if (q.isEmpty()) return g;
    for (int i = 0; i < 10; ++i)
        g.faixas[i] = numero(q, QLatin1String(faixas[i]));
    g.qtdMacho = q.number("QTD_MACHO");
    g.qtdFemea = q.number("QTD_FEMEA");
    g.quantidadeDia = q.number("QUANTIDADE_DIA");
    return g;
}

void CarregarGta(TRegistroAbate& reg) {
    const LinhaGta g = Q_Gta(reg.idLoteAbate.value_or(0));
    TGta& t = reg.Gta;
    t.qtdMacho = int(g.qtdMacho);
    t.qtdFemea = int(g.qtdFemea);
    Nullable<double>* campos[] = {&t.faixa1_m, &t.faixa1_f, &t.faixa2_m, &t.faixa2_f, &t.faixa3_m,
                                  &t.faixa3_f, &t.faixa4_m, &t.faixa4_f, &t.faixa5_m, &t.faixa5_f};
    for (int i = 0; i < 10; ++i)
        *campos[i] = g.faixas[i];
    t.qtdDIAGTA = g.quantidadeDia;
}

Regras::AbatidosPorSexo Q_FaixaAnimaisAbatidos(const Nullable<double>& idLoteAbate) {
    Query q(DBXConnection(), QStringLiteral("SELECT SUM(CASE WHEN SEXO = 'M' THEN 1 ELSE 0 END) QTD_MACHO,\n"
                                            "       SUM(CASE WHEN SEXO = 'F' THEN 1 ELSE 0 END) QTD_FEMEA\n"
                                            "  FROM VORTA_PEC.REGISTRO_ABATE\n"
                                            " WHERE ID_LOTE_ABATE = :ID_LOTE_ABATE"));
    bindNumero(q, "ID_LOTE_ABATE", idLoteAbate);
    q.exec();
    return {q.number("QTD_MACHO"), q.number("QTD_FEMEA")};
}

Regras::RespostaMotivo Q_MotivoDesclassifica(const QString& siglaMotivo, const QString& siglaDestino) {
    Query q(
        DBXConnection(),
        QStringLiteral("SELECT DM.DESCLASSIFICA\n"
                       "  FROM VORTA_PEC.DESTINO_ABATE_MOTIVO DM\n"
                       "  JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = DM.ID_DESTINO_ABATE\n"
                       "  JOIN VORTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = DM.MOTIVO_DESCLASSIFICACAO\n"
                       " WHERE DM.MOTIVO_DESCLASSIFICACAO = :sigla_motivo\n"
                       "   AND D.SIGLA = :sigla_destino\n"
                       "   AND D.TIPO_DESTINO = 'P'\n"
                       "   AND COALESCE(M.ATIVO, 1) = 1"));
    q.bind("sigla_motivo", siglaMotivo);
    q.bind("sigla_destino", siglaDestino);
    q.exec();
    Regras::RespostaMotivo r;
    if (q.isEmpty()) return r;
    r.existe = true;
    r.desclassifica = numero(q, "DESCLASSIFICA");
    return r;
}

void CarregarValidacaoMotivos(TRegistroAbate& reg) {
    const QString destino = Regras::Texto(reg.destino.siglaDestinoAbate);
    Regras::CarregarValidacaoMotivos(reg,
                                     [&](const QString& m) { return Q_MotivoDesclassifica(m, destino); });
}

QList<LinhaRaca> Q_Raca() {
    Query q(DBXConnection(), QStringLiteral("SELECT * FROM VORTA_PEC.RACA ORDER BY DESCRICAO"));
    q.exec();
    QList<LinhaRaca> racas;
    for (; !q.eof(); q.next())
        racas.append({q.number("ID_RACA"), q.number("CODIGO_RACA"), q.text("DESCRICAO")});
    return racas;
}

namespace {
QList<ItemLista> lista(const QString& sql, const QString& id) {
    Query q(DBXConnection(), sql);
    q.exec();
    QList<ItemLista> itens;
    for (; !q.eof(); q.next())
        itens.append({q.number(id), q.text("DESCRICAO")});
    return itens;
}
} // namespace

QList<ItemLista> Q_Tipificacao() {
    return lista(
        QStringLiteral("SELECT ID_TIPIFICACAO_CARCACA, DESCRICAO FROM VORTA_PEC.TIPIFICACAO_CARCACA\n"
                       " WHERE ATIVO = 1 ORDER BY DESCRICAO"),
        QStringLiteral("ID_TIPIFICACAO_CARCACA"));
}

QList<ItemLista> Q_Qualidade() {
    return lista(QStringLiteral("SELECT ID_QUALIDADE_CARCACA, DESCRICAO FROM VORTA_PEC.QUALIDADE_CARCACA\n"
                                " ORDER BY DESCRICAO"),
                 QStringLiteral("ID_QUALIDADE_CARCACA"));
}

QList<LinhaMotivo> Q_MotivoDesclassificacao() {
    Query q(DBXConnection(), QStringLiteral("SELECT SIGLA, SUBSTR(DESCRICAO, 1, 20) DESCRICAO\n"
                                            "  FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO\n"
                                            " WHERE VISIB_CALHA = 1\n"
                                            "   AND COALESCE(ATIVO, 1) = 1\n"
                                            " ORDER BY SIGLA"));
    q.exec();
    QList<LinhaMotivo> motivos;
    for (; !q.eof(); q.next())
        motivos.append({q.text("SIGLA"), q.text("DESCRICAO")});
    return motivos;
}

Nullable<double> Q_LinhaAbate(double idRaca) {
    Query q(DBXConnection(),
            QStringLiteral("SELECT LA.ID_LINHA_ABATE\n"
                           "  FROM VORTA_PEC.RACA R\n"
                           "  JOIN VORTA_PEC.LINHA_ABATE LA ON LA.ID_LINHA_ABATE = R.ID_LINHA_ABATE\n"
                           " WHERE R.ID_RACA = :id_raca\n"
                           "UNION ALL\n"
                           "SELECT LA.ID_LINHA_ABATE\n"
                           "  FROM VORTA_PEC.LINHA_ABATE LA\n"
                           " WHERE LA.PADRAO = 1\n"
                           "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.RACA R\n"
                           "                     JOIN VORTA_PEC.LINHA_ABATE LR ON LR.ID_LINHA_ABATE = "
                           "R.ID_LINHA_ABATE\n"
                           "                    WHERE R.ID_RACA = :id_raca)"));
    q.bind("id_raca", idRaca);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return numero(q, "ID_LINHA_ABATE");
}

void BuscarLinhaAbate(TRegistroAbate& reg) {
    if (const Nullable<double> linha = Q_LinhaAbate(reg.raca.idRaca.value_or(0))) reg.idLinhaAbate = linha;
}

} // namespace Consultas
