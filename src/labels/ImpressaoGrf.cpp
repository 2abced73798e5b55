#include "labels/ImpressaoGrf.h"

#include "forms/Dialogs.h"
#include "labels/PortaImpressao.h"
#include "labels/U_EtiquetaZPLD7.h"
#include "module/Database.h"
#include "module/Errors.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"

#include <QDir>
#include <QFile>

namespace ImpressaoGrf {

std::vector<Pacote> Q_Grf() {
    Query q(DBXConnection(), QStringLiteral("SELECT 0 SELECIONADO, P.*\n"
                                            "  FROM VORTA_PCP.PACOTE_GRF P\n"
                                            " ORDER BY P.ID_PACOTE_GRF"));
    q.exec();
    std::vector<Pacote> r;
    for (q.first(); !q.eof(); q.next())
        r.push_back({0, q.value("ID_PACOTE_GRF"), q.text("DESCRICAO")});
    return r;
}

QVariantList Q_ExpGRF() {
    Query q(DBXConnection(),
            QStringLiteral("SELECT G.ID_PACOTE_GRF\n"
                           "  FROM VORTA_VEN.LAYOUT_EXP_GRF G\n"
                           " WHERE G.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM VORTA.CLAUSULA_IN C "
                           "WHERE C.CHAVE = 99)\n"
                           " ORDER BY G.ID_PACOTE_GRF"));
    q.exec();
    QVariantList r;
    for (q.first(); !q.eof(); q.next())
        r << q.value(0);
    return r;
}

std::vector<Layout> Q_Layout() {
    Query q(DBXConnection(),
            QStringLiteral("SELECT L.ID_LAYOUT_EXP, L.DESCRICAO\n"
                           "  FROM VORTA_VEN.LAYOUT_EXP L\n"
                           " WHERE L.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM VORTA.CLAUSULA_IN C "
                           "WHERE C.CHAVE = 99)\n"
                           " ORDER BY L.ID_LAYOUT_EXP ASC"));
    q.exec();
    std::vector<Layout> r;
    for (q.first(); !q.eof(); q.next())
        r.push_back({q.value("ID_LAYOUT_EXP"), q.text("DESCRICAO")});
    return r;
}

std::vector<Arquivo> Q_GrfItem() {
    Query q(DBXConnection(),
            QStringLiteral("SELECT 1 SELECIONADO, A.ID_ARQUIVOS_GRF, A.NOME_ARQUIVO,\n"
                           "       RPAD(' ', 254) STATUS, P.DESCRICAO DESCRICAO_PACOTE\n"
                           "  FROM VORTA_PCP.ARQUIVOS_GRF A\n"
                           " INNER JOIN VORTA_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = A.ID_PACOTE_GRF\n"
                           " WHERE A.ID_PACOTE_GRF IN (SELECT C.NUMERO FROM VORTA.CLAUSULA_IN C "
                           "WHERE C.CHAVE = 1)\n"
                           " ORDER BY A.ID_PACOTE_GRF, A.ID_ARQUIVOS_GRF"));
    q.exec();
    std::vector<Arquivo> r;
    for (q.first(); !q.eof(); q.next())
        r.push_back({1, q.value("ID_ARQUIVOS_GRF"), q.text("NOME_ARQUIVO"), q.text("STATUS"),
                     q.text("DESCRICAO_PACOTE")});
    return r;
}

QString Q_ArqGRF(const QVariant& idArquivosGrf) {
    Query q(DBXConnection(), QStringLiteral("SELECT ARQUIVO FROM VORTA_PCP.ARQUIVOS_GRF\n"
                                            " WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF"));
    q.bind("ID_ARQUIVOS_GRF", EtiquetaZPL::valorTipado(idArquivosGrf, QMetaType::fromType<double>()));
    q.exec();
    return q.isEmpty() ? QString() : q.text("ARQUIVO");
}

int Q_GrfEstacao(double idLayoutExp) {
    Query q(DBXConnection(),
            QStringLiteral("SELECT P.*\n"
                           "  FROM VORTA_VEN.LAYOUT_EXP_GRF G\n"
                           " INNER JOIN VORTA_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = G.ID_PACOTE_GRF\n"
                           " WHERE G.ID_LAYOUT_EXP = :ID_LAYOUT_EXP\n"
                           " ORDER BY P.ID_PACOTE_GRF"));
    q.bind("ID_LAYOUT_EXP", idLayoutExp);
    q.exec();
    return q.rowCount();
}

void preMarcar(std::vector<Pacote>& pacotes, const QVariantList& ligados) {
    // Past its end a list stays on its last row, as a dataset does.
    auto atualLigado = [&](int j) -> QString {
        if (ligados.isEmpty()) return QString();
        return EtiquetaZPL::textoValor(ligados[qMin(j, int(ligados.size()) - 1)]);
    };
    int j = 0;
    for (auto& p : pacotes) {
        if (!ligados.isEmpty() && EtiquetaZPL::textoValor(p.ID_PACOTE_GRF) == atualLigado(j)) {
            p.SELECIONADO = 1;
            ++j;
        }
    }
}

void RegistrarEnvio(const Arquivo& a, const QString& estacao, const QString& porta) {
    Query q(DBXConnection(),
            QStringLiteral(
                "BEGIN\n"
                "  INSERT INTO vorta_pcp.arquivos_grf_impressao\n"
                "    (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo,\n"
                "     data_impressao, usuario_impressao, estacao_trabalho, porta_impressao)\n"
                "  VALUES\n"
                "    (vorta_pcp.sq_arquivos_grf_impressao.nextval, :id_arquivos_grf, :descricao_pacote,\n"
                "     :nome_arquivo, sysdate, trim(user), :estacao_trabalho, :porta_impressao);\n"
                "  COMMIT;\n"
                "END;"));
    // One statement there, and the commit below; the login is the session's user.
    q.setPostgresSql(QStringLiteral(
        "INSERT INTO vorta_pcp.arquivos_grf_impressao\n"
        "    (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo,\n"
        "     data_impressao, usuario_impressao, estacao_trabalho, porta_impressao)\n"
        "  VALUES\n"
        "    (nextval('vorta_pcp.sq_arquivos_grf_impressao'), :id_arquivos_grf, :descricao_pacote,\n"
        "     :nome_arquivo, LOCALTIMESTAMP(0), trim(session_user), :estacao_trabalho, "
        ":porta_impressao)"));
    q.bind("id_arquivos_grf", EtiquetaZPL::valorTipado(a.ID_ARQUIVOS_GRF, QMetaType::fromType<double>()));
    q.bind("descricao_pacote", a.DESCRICAO_PACOTE);
    q.bind("nome_arquivo", a.NOME_ARQUIVO);
    q.bind("estacao_trabalho", estacao);
    q.bind("porta_impressao", porta);
    q.exec();
    Database& db = DBXConnection();
    if (db.dialect() == SqlDialectKind::PostgreSQL && db.inTransaction()) db.commit();
}

int Enviar(std::vector<Arquivo>& itens, const QString& sPorta, QStringList& memo) {
    memo.clear();
    bool algum = false;
    for (const auto& a : itens)
        algum = algum || a.SELECIONADO == 1;
    if (!algum) {
        Dialogs::warning(QStringLiteral("É Necessário selecionar ao menos um arquivo!"));
        throw SilentAbort();
    }
    const QString estacao = NomeEstacaoValidado();
    int falhas = 0;
    for (auto& a : itens) {
        if (a.SELECIONADO != 1) continue;
        auto falhou = [&](const QString& linha) {
            memo << linha;
            a.STATUS = QStringLiteral("Falhou");
            ++falhas;
        };
        try {
            if (sPorta == QLatin1String("GENERIC")) {
                const QString msg = QStringLiteral("Porta inválida! (") + sPorta + ')';
                Dialogs::error(msg);
                throw AppError(msg);
            }
            PortaImpressao::Saida saida(sPorta, PortaImpressao::Codificacao::Utf8, true);
            try {
                saida.abrir();
            } catch (const PortaImpressao::ErroPorta& e) {
                // A printer that says why it cannot print (no paper, head open) is told as it is.
                falhou(e.paraOperador() ? QStringLiteral("FALHA: ") + e.message() +
                                              QStringLiteral(" Arquivo ") + a.NOME_ARQUIVO
                                        : QStringLiteral("FALHA: Acesso Negado. Arquivo ") + a.NOME_ARQUIVO);
                continue;
            }
            saida.escrever(Q_ArqGRF(a.ID_ARQUIVOS_GRF));
            saida.concluir();
            saida.fechar();
            memo << QStringLiteral("SUCESSO: Arquivo ") + a.NOME_ARQUIVO + QStringLiteral(" OK!");
            a.SELECIONADO = 0;
            a.STATUS = QStringLiteral("Enviado com sucesso!");
            RegistrarEnvio(a, estacao, sPorta);
        } catch (const AppError& e) {
            falhou(QStringLiteral("FALHA: ") + e.message() + QStringLiteral(". Arquivo ") + a.NOME_ARQUIVO);
        } catch (const std::exception& e) {
            falhou(QStringLiteral("FALHA: ") + QString::fromUtf8(e.what()) + QStringLiteral(". Arquivo ") +
                   a.NOME_ARQUIVO);
        }
    }
    if (falhas > 0)
        Dialogs::warning(
            QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
    else
        Dialogs::information(QStringLiteral("Procedimento de Envio concluído!"));
    return falhas;
}

QString caminhoArquivoPorta() {
    return QDir::current().filePath(QStringLiteral("PORT.INI"));
}

bool existeArquivoPorta() {
    return QFile::exists(caminhoArquivoPorta());
}

QString lerPortaArquivo() {
    QFile f(caminhoArquivoPorta());
    if (!f.open(QIODevice::ReadOnly)) throw AppError(f.errorString());
    QString linha = QString::fromUtf8(f.readLine());
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    return linha.mid(7).trimmed();
}

void gravarPortaArquivo(const QString& porta) {
    QFile f(caminhoArquivoPorta());
    if (f.exists() && !f.remove()) throw AppError(f.errorString());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError(f.errorString());
    const QByteArray texto = (QStringLiteral("[PORTA] ") + porta).toUtf8();
    if (f.write(texto) != texto.size()) throw AppError(f.errorString());
    f.close();
    if (f.error() != QFileDevice::NoError) throw AppError(f.errorString());
}

} // namespace ImpressaoGrf
