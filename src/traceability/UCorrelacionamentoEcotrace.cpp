#include "traceability/UCorrelacionamentoEcotrace.h"

#include "traceability/UCamposEcotrace.h"
#include "traceability/UDataSet.h"
#include "traceability/UFMXAutenticacao.h"
#include "traceability/UMetodosECOTRACE.h"

bool IntegracaoEcotraceAtiva(Database& db) {
    Query q(db, SqlTestaMetodo);
    q.exec();
    return q.rowCount() > 0;
}

QString SqlCorrelacionamento() {
    return QStringList{
        QStringLiteral("SELECT *"),
        QStringLiteral("  FROM (SELECT r.data_abate,"),
        QStringLiteral("               COALESCE(pr.cnpj_propriedade, fornecedor.cpf_cnpj) st_forn_cpf_cnpj,"),
        QStringLiteral("               COALESCE(pr.inscricao_produtor, fornecedor.rg_inscricao) st_forn_ie,"),
        QStringLiteral("               "
                       "vorta_pec.pkg_nota_fiscal_produtor.CONCATENA_NOTA_PRODUTOR(oc.id_ordem_compra_gado) "
                       "forn_nfs,"),
        QStringLiteral("               lote.id_ordem_compra_gado || '-' || lote.sequencia nr_lote_abate,"),
        QStringLiteral("               r.sequencia_abate nr_sequencial,"),
        QStringLiteral("               MIN(r.sequencia_abate) OVER (PARTITION BY r.id_lote_abate) + "
                       "lote.quantidade_cabecas - 1 nr_sequencial_final,"),
        QStringLiteral("               lote.sequencia id_escala_abate,"),
        QStringLiteral("               r.id_registro_abate"),
        QStringLiteral("          FROM vorta_pec.especie_gado e,"),
        QStringLiteral("               vorta_ven.entidade fornecedor,"),
        QStringLiteral("               vorta_pec.propriedade_rural pr,"),
        QStringLiteral("               vorta_pec.ordem_compra_gado oc,"),
        QStringLiteral("               vorta_pec.registro_abate r,"),
        QStringLiteral("               (SELECT ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, "
                       "ll.sequencia,"),
        QStringLiteral("                       SUM(lc.quantidade) quantidade_cabecas"),
        QStringLiteral("                  FROM vorta_pec.lote_abate_curral lc"),
        QStringLiteral(
            "                 INNER JOIN vorta_pec.lote_abate ll ON ll.id_lote_abate = lc.id_lote_abate"),
        QStringLiteral("                 WHERE ll.id_lote_abate = :id_lote_abate_1"),
        QStringLiteral("                 GROUP BY ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, "
                       "ll.sequencia) lote"),
        QStringLiteral("         WHERE e.id_especie_gado = r.id_especie"),
        QStringLiteral("           AND lote.id_lote_abate = r.id_lote_abate"),
        QStringLiteral("           AND lote.id_ordem_compra_gado = oc.id_ordem_compra_gado"),
        QStringLiteral("           AND pr.id_propriedade_rural = oc.id_propriedade_rural"),
        QStringLiteral("           AND oc.id_entidade_proprietario = fornecedor.id_entidade"),
        QStringLiteral("           AND r.id_lote_abate = :id_lote_abate_2) correlacionamento"),
        QStringLiteral(" WHERE id_registro_abate = :id_registro_abate"),
    }
        .join('\n');
}

void EnviaCorrelacionamentoEcotrace(Database& db, int codigoEmpresa, double idLoteAbate,
                                    double idRegistroAbate) {
    TFMXAutenticacao aut(&db, codigoEmpresa, QStringLiteral("ECOTRACE"), 0);
    bool ok = false;
    const int porta = aut.PORTA().toInt(&ok);
    if (!ok) throw AppError(QStringLiteral("'%1' não é um valor inteiro válido").arg(aut.PORTA()));

    TFMXEcoTrace cliente(aut.HOST(), porta);
    cliente.SetCodigoEmpresaAutenticacao(codigoEmpresa);
    cliente.SetSQLConexao(&db);

    Query q(db, SqlCorrelacionamento());
    q.bind(QStringLiteral("id_lote_abate_1"), idLoteAbate);
    q.bind(QStringLiteral("id_lote_abate_2"), idLoteAbate);
    q.bind(QStringLiteral("id_registro_abate"), idRegistroAbate);
    q.exec();
    q.first();
    const QString lote = q.text(QStringLiteral("nr_lote_abate"));
    const qint64 seq = q.asInt(QStringLiteral("nr_sequencial")).value_or(0);
    cliente.SetIdentificador(QStringLiteral("Lote %1 - Sequêncial %2").arg(lote).arg(seq));

    TQueryDataSet ds(q);
    cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&ds);
}

TResultadoCorrelacionamento CorrelacionaRegistroEcotrace(Database& db, int codigoEmpresa, double idLoteAbate,
                                                         double idRegistroAbate, int sequenciaLote,
                                                         int& LoteCorrelacionamentoEcoTrace) {
    TResultadoCorrelacionamento r;
    try {
        r.integracaoAtiva = IntegracaoEcotraceAtiva(db);
        if (!r.integracaoAtiva) return r;
        LoteCorrelacionamentoEcoTrace = sequenciaLote;
        EnviaCorrelacionamentoEcotrace(db, codigoEmpresa, idLoteAbate, idRegistroAbate);
    } catch (const AppError& e) {
        r.sucesso = false;
        r.mensagem = e.message();
    } catch (const std::exception& e) {
        r.sucesso = false;
        r.mensagem = QString::fromUtf8(e.what());
    }
    return r;
}
