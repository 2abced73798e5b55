// The service's queue as people work it, and the lot and shift summary, on the demo plant: lot 101
// has sequences 1 and 2 today (EX), lot 9 three animals yesterday.
#include "ConsultasSuporte.h"
#include "labels/EtiquetasEstacao.h"
#include "module/Errors.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasFilaEcotrace.h"
#include "station/ConsultasResumoAbate.h"
#include "traceability/UCamposEcotrace.h"

#include <gtest/gtest.h>

using namespace Consultas;

namespace {

class FilaResumoTest : public ConsultasTest {
protected:
    void SetUp() override {
        ConsultasTest::SetUp();
        // Lot 102 today: one of each result.
        registrar(2, 11, "105500123400110", 1, 0, "RESULTADO_CLASSIFICACAO, DATA_HORA_REGISTRO",
                  "'NE', CURRENT_DATE + TIME '05:50'");
        registrar(2, 12, "105500123400128", 1, 0, "RESULTADO_CLASSIFICACAO, DATA_HORA_REGISTRO",
                  "'NR', CURRENT_DATE + TIME '07:00'");
        registrar(2, 13, "105500123400136", 1, 0, "RESULTADO_CLASSIFICACAO, DATA_HORA_REGISTRO",
                  "'EX', CURRENT_DATE + TIME '08:00'");
        // Another company's animal in the same lot and day: not this company's shift.
        registrar(2, 14, "105500123400144", 2, 0, "RESULTADO_CLASSIFICACAO", "'NE'");
        // Motives: one animal with two (one of them at both points), another with one.
        historico(11, "S#D.I.A.", "CAL");
        historico(11, "CRONOL", "CAL");
        historico(11, "CRONOL", "CUR");
        historico(12, "CRONOL", "CUR");
        // The outbox: pending seq. 1, refused 11, unanswered 12, sent 13, dropped 2.
        pendencia(1, 1, "P", "sem conexão", 0);
        pendencia(2, 11, "R", "Animal não cadastrado no serviço", 0);
        pendencia(3, 12, "V", "sem resposta em 3 envios", 3);
        pendencia(4, 13, "E", "", 0);
        pendencia(5, 2, "D", "recusado", 0);
        CriarTabelasJSON(); // as the module does at load: a resend builds the request again
    }
    // The species a correlation needs (the fixture's registrations have none).
    void comEspecie(int sequencia) {
        admin(QStringLiteral("UPDATE VORTA_PEC.REGISTRO_ABATE SET ID_ESPECIE = (SELECT MIN(ID_ESPECIE_GADO) "
                             "FROM VORTA_PEC.ESPECIE_GADO) WHERE ID_REGISTRO_ABATE = %1")
                  .arg(registro(sequencia)));
    }
    double registro(int sequencia) {
        return valor(
                   QStringLiteral("SELECT ID_REGISTRO_ABATE FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = "
                                  "CURRENT_DATE AND CODIGO_EMPRESA = 1 AND SEQUENCIA_ABATE = %1")
                       .arg(sequencia))
            .toDouble();
    }
    void historico(int sequencia, const char* motivo, const char* ponto) {
        admin(QStringLiteral(
                  "INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA (ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, "
                  "MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) VALUES (%1, 'NE', '%2', '%3')")
                  .arg(registro(sequencia))
                  .arg(QString::fromUtf8(motivo), QString::fromLatin1(ponto)));
    }
    void pendencia(int id, int sequencia, const char* situacao, const char* mensagem, int semResposta) {
        admin(QStringLiteral(
                  "INSERT INTO VORTA_MAT.INTEGRACAO_PENDENTE (ID_INTEGRACAO_PENDENTE, ID_REGISTRO_ABATE, "
                  "CODIGO_EMPRESA, NOME_RECURSO, IDENTIFICADOR, JSON_ENVIO, SITUACAO, TENTATIVAS, "
                  "MENSAGEM, SEM_RESPOSTA) VALUES (%1, %2, 1, 'EnviaCorrelacionamentoAbate', 'Lote 10%3 "
                  "seq %4', '{}', '%5', 2, NULLIF('%6', ''), %7)")
                  .arg(id)
                  .arg(registro(sequencia))
                  .arg(sequencia > 10 ? 2 : 1)
                  .arg(sequencia)
                  .arg(QString::fromLatin1(situacao), QString::fromUtf8(mensagem))
                  .arg(semResposta));
    }
    // A reprint row as a station writes it (the writing itself is tested with the labels).
    void reimpressao(double idRegistro, const char* tipo, int identificacao, int couro) {
        admin(
            QStringLiteral("INSERT INTO VORTA_MAT.REIMPRESSAO_ETIQUETA (ID_REIMPRESSAO_ETIQUETA, "
                           "ID_REGISTRO_ABATE, TIPO_REIMPRESSAO, IDENTIFICACAO, COURO, ESTACAO_TRABALHO, "
                           "USUARIO) VALUES (nextval('vorta_mat.sq_reimpressao_etiqueta'), %1, '%2', %3, %4, "
                           "'EST02', 'op2')")
                .arg(idRegistro)
                .arg(QString::fromLatin1(tipo))
                .arg(identificacao)
                .arg(couro));
    }
    QString campo(int id, const char* coluna) {
        return valor(QStringLiteral("SELECT CAST(%1 AS TEXT) FROM VORTA_MAT.INTEGRACAO_PENDENTE WHERE "
                                    "ID_INTEGRACAO_PENDENTE = %2")
                         .arg(QString::fromLatin1(coluna))
                         .arg(id))
            .toString();
    }
};

TEST_F(FilaResumoTest, AFilaMostraRecusadosSemRespostaEPendentesComOAnimal) {
    const QList<Regras::LinhaFilaEcotrace> fila = Q_FilaEcotrace();
    ASSERT_EQ(fila.size(), 3); // sent and dropped rows are not work
    QStringList situacoes;
    for (const auto& l : fila)
        situacoes << l.situacao;
    EXPECT_EQ(situacoes, (QStringList{"R", "V", "P"}));
    const Regras::LinhaFilaEcotrace& r = fila[0];
    EXPECT_EQ(r.idIntegracaoPendente, 2);
    EXPECT_EQ(r.sequenciaAbate, 11);
    EXPECT_EQ(r.brinco, "105500123400110");
    EXPECT_EQ(r.numeroLote, 102);
    EXPECT_EQ(r.dataAbate, hoje);
    EXPECT_EQ(r.tentativas, 2);
    EXPECT_EQ(r.mensagem, "Animal não cadastrado no serviço");
    EXPECT_EQ(r.identificador, "Lote 102 seq 11");
    EXPECT_TRUE(r.dataGravacao.isValid());
    EXPECT_EQ(fila[1].semResposta, 3);
    EXPECT_EQ(fila[2].numeroLote, 101);

    const Regras::ContagemFila c = Q_ContagemFilaEcotrace();
    EXPECT_EQ(c.pendentes, 1);
    EXPECT_EQ(c.recusados, 1);
    EXPECT_EQ(c.semResposta, 1);
    EXPECT_EQ(c.descartados, 1);
}

TEST_F(FilaResumoTest, ReenviarDevolveAoEnvioSoORecusadoOuSemRespostaNoEstadoVisto) {
    comEspecie(11);
    comEspecie(12);
    // A pending, sent or dropped row is not someone's to send again, whatever state is claimed.
    for (const auto& [id, vista] : {std::pair{1, "P"}, {1, "R"}, {4, "E"}, {4, "R"}, {5, "D"}, {5, "V"}})
        EXPECT_EQ(Q_ReenviaPendenteEcotrace(id, vista, "maria").resultado, TReenvioFila::JaTratado)
            << id << vista;
    EXPECT_EQ(campo(1, "SITUACAO"), "P");
    EXPECT_EQ(campo(1, "MENSAGEM"), "sem conexão");
    // Refused, but shown as unanswered (the dialog was not read again): left alone.
    EXPECT_EQ(Q_ReenviaPendenteEcotrace(2, "V", "maria").resultado, TReenvioFila::JaTratado);
    EXPECT_EQ(campo(2, "SITUACAO"), "R");

    const TResultadoReenvio r = Q_ReenviaPendenteEcotrace(2, "R", "maria");
    ASSERT_EQ(r.resultado, TReenvioFila::Reenviado) << r.mensagem.toStdString();
    EXPECT_TRUE(r.requisicaoMudou); // the fixture stored '{}'
    EXPECT_EQ(campo(2, "SITUACAO"), "P");
    EXPECT_EQ(campo(2, "TENTATIVAS"), "2"); // the history of attempts stays
    EXPECT_TRUE(campo(2, "MENSAGEM").startsWith("[reenvio pedido por maria em "))
        << campo(2, "MENSAGEM").toStdString();
    EXPECT_TRUE(campo(2, "MENSAGEM").endsWith("] Animal não cadastrado no serviço"));
    // The unanswered row starts its count over: it gets the sender's full tries again.
    ASSERT_EQ(Q_ReenviaPendenteEcotrace(3, "V", "maria").resultado, TReenvioFila::Reenviado);
    EXPECT_EQ(campo(3, "SITUACAO"), "P");
    EXPECT_EQ(campo(3, "SEM_RESPOSTA"), "0");
    // Twice: the second finds it pending already (another station was first).
    EXPECT_EQ(Q_ReenviaPendenteEcotrace(3, "V", "joao").resultado, TReenvioFila::JaTratado);
    EXPECT_EQ(Q_ContagemFilaEcotrace().pendentes, 3);
}

TEST_F(FilaResumoTest, ReenviarRefazARequisicaoComOsDadosCorrigidos) {
    // Refused for what the plant had wrong: no species (nothing to correlate) and the wrong
    // producer's registration at the property of lot 102's order.
    const QString antes = campo(2, "JSON_ENVIO");
    TResultadoReenvio r = Q_ReenviaPendenteEcotrace(2, "R", "maria");
    EXPECT_EQ(r.resultado, TReenvioFila::FalhaMontagem);
    EXPECT_TRUE(r.mensagem.contains("não encontrado")) << r.mensagem.toStdString();
    EXPECT_EQ(campo(2, "SITUACAO"), "R"); // nothing changed
    EXPECT_EQ(campo(2, "JSON_ENVIO"), antes);
    EXPECT_EQ(campo(2, "MENSAGEM"), "Animal não cadastrado no serviço");

    // Put right: the registration gets its species and its sequence, the property its number.
    comEspecie(11);
    admin(QStringLiteral(
              "UPDATE VORTA_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = 15 WHERE ID_REGISTRO_ABATE = %1")
              .arg(registro(11)));
    admin(
        "UPDATE VORTA_PEC.PROPRIEDADE_RURAL SET INSCRICAO_PRODUTOR = '999888777' WHERE ID_PROPRIEDADE_RURAL "
        "= "
        "(SELECT OC.ID_PROPRIEDADE_RURAL FROM VORTA_PEC.ORDEM_COMPRA_GADO OC JOIN VORTA_PEC.LOTE_ABATE L ON "
        "L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO WHERE L.ID_LOTE_ABATE = 2)");
    r = Q_ReenviaPendenteEcotrace(2, "R", "maria");
    ASSERT_EQ(r.resultado, TReenvioFila::Reenviado) << r.mensagem.toStdString();
    EXPECT_TRUE(r.requisicaoMudou);
    EXPECT_EQ(campo(2, "SITUACAO"), "P");
    const QString json = campo(2, "JSON_ENVIO");
    EXPECT_TRUE(json.contains("\"v_nr_sequencial\":15")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"v_forn_ie\":\"999888777\"")) << json.toStdString();
    EXPECT_TRUE(campo(2, "IDENTIFICADOR").endsWith("Sequêncial 15"))
        << campo(2, "IDENTIFICADOR").toStdString();
    EXPECT_EQ(campo(2, "IDENTIFICADOR"), r.identificador);
}

TEST_F(FilaResumoTest, ReenviarSemORegistroDeixaAPendenciaComoEstava) {
    // A plant whose outbox was made without the cascade: the registration removed, its row stays.
    admin("ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE DROP CONSTRAINT FK_INTEGRACAO_PENDENTE_REG");
    const double id = registro(12);
    admin(QStringLiteral("DELETE FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1").arg(id));
    // Still listed, so that someone can drop it.
    bool listada = false;
    for (const auto& l : Q_FilaEcotrace())
        if (l.idIntegracaoPendente == 3) listada = !l.sequenciaAbate && l.brinco.isEmpty();
    EXPECT_TRUE(listada);

    EXPECT_EQ(Q_ReenviaPendenteEcotrace(3, "V", "maria").resultado, TReenvioFila::RegistroInexistente);
    EXPECT_EQ(campo(3, "SITUACAO"), "V");
    EXPECT_EQ(campo(3, "JSON_ENVIO"), "{}");
    EXPECT_EQ(campo(3, "SEM_RESPOSTA"), "3");
    EXPECT_EQ(campo(3, "MENSAGEM"), "sem resposta em 3 envios");
}

TEST_F(FilaResumoTest, DescartarGravaMotivoQuemEQuandoENuncaApaga) {
    const int linhas = contar("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_PENDENTE");
    EXPECT_THROW(Q_DescartaPendenteEcotrace(2, "erro", "maria"), AppError);
    EXPECT_EQ(campo(2, "SITUACAO"), "R");
    EXPECT_FALSE(Q_DescartaPendenteEcotrace(1, "Pendente não se descarta aqui", "maria"));
    EXPECT_EQ(campo(1, "SITUACAO"), "P");

    ASSERT_TRUE(Q_DescartaPendenteEcotrace(2, "  Conferido no serviço: já consta  ", "maria"));
    EXPECT_EQ(campo(2, "SITUACAO"), "D");
    EXPECT_EQ(campo(2, "MOTIVO_DESCARTE"), "Conferido no serviço: já consta");
    EXPECT_EQ(campo(2, "USUARIO_DESCARTE"), "maria");
    EXPECT_EQ(
        contar("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_PENDENTE WHERE ID_INTEGRACAO_PENDENTE = 2 AND "
               "DATA_DESCARTE >= CURRENT_DATE"),
        1);
    EXPECT_EQ(campo(2, "MENSAGEM"), "Animal não cadastrado no serviço"); // the refusal stays with it
    EXPECT_FALSE(Q_DescartaPendenteEcotrace(2, "Conferido no serviço: de novo", "joao"));
    EXPECT_EQ(campo(2, "USUARIO_DESCARTE"), "maria");
    ASSERT_TRUE(Q_DescartaPendenteEcotrace(3, "Serviço confirmou por telefone", "joao"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_PENDENTE"), linhas);
    EXPECT_EQ(Q_ContagemFilaEcotrace().descartados, 3);
    EXPECT_EQ(Q_FilaEcotrace().size(), 1);
}

TEST_F(FilaResumoTest, ResumoDoLote) {
    const Regras::ResumoAbate r = ResumoLote(1, 2, hoje);
    EXPECT_EQ(r.tipo, Regras::ResumoAbate::Tipo::Lote);
    EXPECT_EQ(r.numeroLote, 102);
    ASSERT_EQ(r.lotes.size(), 1);
    const Regras::LinhaResumoLote& l = r.lotes[0];
    EXPECT_EQ(l.animais, 3); // the other company's animal is not counted
    EXPECT_EQ(l.exportaveis, 1);
    EXPECT_EQ(l.naoExportaveis, 1);
    EXPECT_EQ(l.naoRastreados, 1);
    EXPECT_EQ(l.etiquetasCouro, 0); // lot 102's order does not ask for hide labels
    EXPECT_EQ(l.sequenciaInicial, 11);
    EXPECT_EQ(l.sequenciaFinal, 13);
    EXPECT_EQ(l.primeiroRegistro.time(), QTime(5, 50));
    EXPECT_EQ(l.ultimoRegistro.time(), QTime(8, 0));
    ASSERT_EQ(r.motivos.size(), 2);
    EXPECT_EQ(r.motivos[0].sigla, "CRONOL"); // two animals, counted once each
    EXPECT_EQ(r.motivos[0].animais, 2);
    EXPECT_EQ(r.motivos[0].descricao, "IDADE ACIMA DA CRONOLOGIA DA HABILITAÇÃO");
    EXPECT_EQ(r.motivos[1].sigla, "S#D.I.A.");
    EXPECT_EQ(r.motivos[1].animais, 1);
    EXPECT_TRUE(r.filaDisponivel);
    EXPECT_EQ(r.servico.pendentes, 0);
    EXPECT_EQ(r.servico.recusados, 1);
    EXPECT_EQ(r.servico.semResposta, 1);
    EXPECT_EQ(r.servico.descartados, 0);
    EXPECT_TRUE(r.reimpressoesDisponivel);
    EXPECT_EQ(l.reimpressoesIdentificacao + l.reimpressoesCouro, 0);

    // A lot chosen but nothing registered yet: its number, no figures.
    const Regras::ResumoAbate vazio = ResumoLote(1, 3, hoje);
    EXPECT_EQ(vazio.numeroLote, 103);
    EXPECT_TRUE(vazio.lotes.isEmpty());
    EXPECT_EQ(vazio.total().animais, 0);
}

TEST_F(FilaResumoTest, ResumoDoTurnoEODiaDaEmpresa) {
    const Regras::ResumoAbate r = ResumoTurno(1, hoje);
    EXPECT_EQ(r.tipo, Regras::ResumoAbate::Tipo::Turno);
    ASSERT_EQ(r.lotes.size(), 2); // yesterday's lot 9 is another shift
    EXPECT_EQ(r.lotes[0].numeroLote, 101);
    EXPECT_EQ(r.lotes[0].animais, 2);
    EXPECT_EQ(r.lotes[0].etiquetasCouro, 2);
    EXPECT_EQ(r.lotes[1].numeroLote, 102);
    EXPECT_EQ(r.total().animais,
              contar("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE AND "
                     "CODIGO_EMPRESA = 1"));
    EXPECT_EQ(r.servico.pendentes, 1);
    EXPECT_EQ(r.servico.recusados, 1);
    EXPECT_EQ(r.servico.semResposta, 1);
    EXPECT_EQ(r.servico.descartados, 1);
    EXPECT_FALSE(r.estacao.isEmpty());

    const Regras::ResumoAbate ontem = ResumoTurno(1, hoje.addDays(-1));
    ASSERT_EQ(ontem.lotes.size(), 1);
    EXPECT_EQ(ontem.total().animais, 3);
    EXPECT_TRUE(ontem.motivos.isEmpty());
    EXPECT_EQ(ResumoTurno(2, hoje).total().animais, 1);
    EXPECT_TRUE(ResumoTurno(1, hoje.addDays(3)).lotes.isEmpty());
}

// Reprints from any station count with their registration's lot and slaughter date, whenever and
// wherever they were printed.
TEST_F(FilaResumoTest, AsReimpressoesContamPorLoteEDataDeAbate) {
    const double ontem = valor("SELECT MIN(ID_REGISTRO_ABATE) FROM VORTA_PEC.REGISTRO_ABATE WHERE "
                               "DATA_ABATE = CURRENT_DATE - 1 AND CODIGO_EMPRESA = 1")
                             .toDouble();
    reimpressao(registro(11), "U", 1, 1);
    reimpressao(registro(11), "S", 1, 0);
    reimpressao(registro(1), "S", 0, 1);
    reimpressao(ontem, "S", 1, 0);

    const Regras::ResumoAbate lote = ResumoLote(1, 2, hoje);
    EXPECT_TRUE(lote.reimpressoesDisponivel);
    EXPECT_EQ(lote.total().reimpressoesIdentificacao, 2);
    EXPECT_EQ(lote.total().reimpressoesCouro, 1);

    const Regras::ResumoAbate turno = ResumoTurno(1, hoje);
    ASSERT_EQ(turno.lotes.size(), 2);
    EXPECT_EQ(turno.lotes[0].reimpressoesIdentificacao, 0); // lot 101
    EXPECT_EQ(turno.lotes[0].reimpressoesCouro, 1);
    EXPECT_EQ(turno.lotes[1].reimpressoesIdentificacao, 2); // lot 102
    EXPECT_EQ(turno.total().reimpressoesIdentificacao, 2);
    EXPECT_EQ(turno.total().reimpressoesCouro, 2);
    EXPECT_EQ(ResumoTurno(1, hoje.addDays(-1)).total().reimpressoesIdentificacao, 1);
    EXPECT_EQ(ResumoTurno(2, hoje).total().reimpressoesIdentificacao, 0); // the other company's
}

// A plant that has not run the reprints' script: the summary without the figure.
TEST_F(FilaResumoTest, SemATabelaDeReimpressoesOResumoDizQueFalta) {
    admin("ALTER TABLE VORTA_MAT.REIMPRESSAO_ETIQUETA RENAME TO REIMPRESSAO_ETIQUETA_X");
    const Regras::ResumoAbate r = ResumoTurno(1, hoje);
    EXPECT_FALSE(r.reimpressoesDisponivel);
    EXPECT_TRUE(r.filaDisponivel);
    EXPECT_EQ(r.total().animais, 5);
    EXPECT_EQ(r.total().reimpressoesIdentificacao, 0);
    admin("ALTER TABLE VORTA_MAT.REIMPRESSAO_ETIQUETA_X RENAME TO REIMPRESSAO_ETIQUETA");
}

TEST_F(FilaResumoTest, SemAFilaOResumoDizQueNaoHa) {
    admin("ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE RENAME TO INTEGRACAO_PENDENTE_X");
    const Regras::ResumoAbate r = ResumoTurno(1, hoje);
    EXPECT_FALSE(r.filaDisponivel);
    EXPECT_EQ(r.total().animais, 5);
    EXPECT_THROW(Q_ContagemFilaEcotrace(), AppError);
    admin("ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE_X RENAME TO INTEGRACAO_PENDENTE");
}

} // namespace
