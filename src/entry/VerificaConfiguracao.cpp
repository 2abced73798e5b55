#include "entry/VerificaConfiguracao.h"

#include "entry/Module.h"
#include "labels/DestinoImpressao.h"
#include "labels/DispositivosImpressora.h"
#include "labels/PortaImpressao.h"
#include "labels/StatusImpressora.h"
#include "module/Clock.h"
#include "module/ConnectionText.h"
#include "module/LogLocal.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"
#include "module/Versao.h"
#include "platform/Plataforma.h"
#include "shared/ComPort.h"
#include "shared/RotinasGerais.h"
#include "shared/U_ParametrizacaoPeriferico.h"
#include "station/ConsultasConfirmacao.h"
#include "station/ConsultasFilaEcotrace.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UFMXAutenticacao.h"
#include "traceability/UHttpCliente.h"
#include "traceability/UMetodosECOTRACE.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QStringDecoder>

namespace {
struct Relatorio {
    const std::function<void(const QString&)>& saida;
    Module::ResultadoVerificacao r;

    void emitir(const char* marca, const QString& assunto, const QString& texto) {
        saida(Secrets::scrub(QStringLiteral("%1 %2: %3").arg(QLatin1String(marca), assunto, texto)));
    }
    void ok(const QString& assunto, const QString& texto) { emitir("[ok]   ", assunto, texto); }
    void aviso(const QString& assunto, const QString& texto) {
        ++r.avisos;
        emitir("[aviso]", assunto, texto);
    }
    void erro(const QString& assunto, const QString& texto) {
        ++r.erros;
        emitir("[erro] ", assunto, texto);
    }
    Module::ResultadoVerificacao fim() {
        saida(QStringLiteral("Resultado: %1 erro(s), %2 aviso(s).").arg(r.erros).arg(r.avisos));
        return r;
    }
};

// Which build is installed: the first thing IT asks for.
void verificarVersao(Relatorio& rel) {
    rel.ok(QStringLiteral("Versão"), VersaoModulo());
}

QString caminhoModulo() {
    const QString arquivo = Plataforma::arquivoDoBinario(reinterpret_cast<const void*>(&caminhoModulo));
    return arquivo.isEmpty() ? QStringLiteral("?") : arquivo;
}

// Where a label port sends its labels, as far as this machine can tell.
void verificarPorta(Relatorio& rel, const QString& assunto, const QString& porta) {
    if (PortaImpressao::ehImpressoraSistema(porta)) {
        const QString pdf = Settings::text(QStringLiteral("printer/system_printer_pdf"));
        if (!pdf.isEmpty()) {
            rel.ok(assunto, QStringLiteral("%1 → PDF em %2").arg(porta, pdf));
            return;
        }
        const QString padrao = QPrinterInfo::defaultPrinterName();
        if (padrao.isEmpty())
            rel.erro(assunto,
                     QStringLiteral("%1 é a impressora padrão do sistema, e não há nenhuma").arg(porta));
        else
            rel.ok(assunto, QStringLiteral("%1 → impressora padrão do sistema \"%2\"").arg(porta, padrao));
        return;
    }
    if (porta.trimmed().isEmpty()) {
        rel.erro(assunto, QStringLiteral("porta de impressão não informada"));
        return;
    }
    // Names mapped in the settings, queues and network or serial printers: where they go.
    QString arquivo = porta;
    try {
        const TDestinoImpressao d = DestinoImpressao::resolver(porta);
        if (d.tipo != TDestinoImpressao::Tipo::Dispositivo) {
            rel.ok(assunto, QStringLiteral("%1 → %2").arg(porta, d.descricao()));
            return;
        }
        arquivo = d.alvo;
    } catch (const DestinoImpressao::SemDestino& e) {
        rel.erro(assunto, e.mensagem());
        return;
    }
    const QFileInfo fi(arquivo);
    const QFileInfo pasta(fi.absolutePath());
    if (fi.exists() ? fi.isWritable() : (pasta.isDir() && pasta.isWritable()))
        rel.ok(assunto, QStringLiteral("%1 (%2)").arg(porta, fi.absoluteFilePath()));
    else
        rel.erro(assunto,
                 QStringLiteral("%1: não é possível gravar em %2").arg(porta, fi.absoluteFilePath()));
}

// A printer that can answer is asked "~HS" as the station asks it before a label. A silent one
// prints all the same, unchecked, and the station stops asking it for printer/status_retry_s
// after each silence: said here, where someone can still look at the cable or the setting.
void verificarStatusImpressora(Relatorio& rel, const QString& assunto, const QString& porta) {
    TDestinoImpressao d;
    try {
        d = DestinoImpressao::resolver(porta);
    } catch (const std::exception&) {
        return; // reported where the port is checked
    }
    if (d.tipo == TDestinoImpressao::Tipo::ImpressoraSistema || !d.podeResponder()) return;
    const PortaImpressao::TTemposImpressora tempos = PortaImpressao::TTemposImpressora::atuais();
    const QString onde = QStringLiteral("%1 (%2)").arg(porta, d.descricao());
    if (!tempos.consultarStatus) {
        rel.ok(assunto, onde + QStringLiteral(": status não consultado (printer/status_check = false)"));
        return;
    }
    const std::unique_ptr<PortaImpressao::DispositivoImpressora> dev =
        PortaImpressao::criarDispositivo(d, tempos);
    if (!dev->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        rel.erro(assunto, onde + QStringLiteral(": não abriu: ") + dev->errorString());
        return;
    }
    if (!dev->respondeConsultas()) {
        dev->close();
        return;
    }
    const auto resposta =
        dev->consultar(StatusImpressora::Comando, StatusImpressora::respostaCompleta, tempos.statusMs);
    const QString falha = dev->errorString();
    dev->close();
    if (!resposta) {
        rel.erro(assunto, onde + QStringLiteral(": a conexão falhou na consulta de status: ") + falha);
        return;
    }
    const auto status = StatusImpressora::interpretar(*resposta);
    if (!status) {
        const int retry = qMax(0, Settings::value(QStringLiteral("printer/status_retry_s"), 600).toInt());
        rel.aviso(assunto, onde + QStringLiteral(": não respondeu à consulta de status (~HS) em %1 ms; as "
                                                 "etiquetas saem sem conferir papel e cabeça, e a estação só "
                                                 "a consulta de novo %2 s depois de cada silêncio "
                                                 "(printer/status_retry_s)")
                                      .arg(tempos.statusMs)
                                      .arg(retry));
    } else if (!status->pronta()) {
        rel.aviso(assunto, StatusImpressora::mensagem(porta, *status));
    } else {
        rel.ok(assunto, onde + QStringLiteral(": respondeu à consulta de status, pronta"));
    }
}

void verificarLeitor(Relatorio& rel, const QString& assunto, const QString& porta) {
    if (porta.trimmed().isEmpty()) {
        rel.erro(assunto, QStringLiteral("porta serial não informada"));
        return;
    }
    const QString dispositivo = ComPort::resolveDevice(porta);
    if (dispositivo.isEmpty())
        rel.erro(assunto, QStringLiteral("a porta %1 não existe neste computador").arg(porta));
    else if (!PortaDisponivel(porta))
        rel.erro(assunto, QStringLiteral("a porta %1 (%2) está em uso ou sem permissão (o usuário está no "
                                         "grupo dialout?)")
                              .arg(porta, dispositivo));
    else
        rel.ok(assunto, QStringLiteral("porta %1 (%2) disponível").arg(porta, dispositivo));
}

void verificarLeitores(Relatorio& rel, int empresa) {
    const QString estacao = NomeEstacao();
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(empresa, estacao);
    const QString assunto = QStringLiteral("Estação %1").arg(estacao);
    if (!p.Parametrizado)
        rel.aviso(assunto, QStringLiteral("sem parâmetros de periféricos (VORTA_PCP.PARAMETRO_BALANCA): "
                                          "nenhum leitor serial"));
    else
        rel.ok(assunto, QStringLiteral("parâmetros de periféricos cadastrados"));
    const QString l1 = QStringLiteral("Leitor de código de barras"), l2 = QStringLiteral("Leitor RFID");
    if (p.TerminalSemPortaSerial != 0) {
        rel.ok(l1, QStringLiteral("estação sem porta serial (TERMINAL_SEM_PORTA_SERIAL = 1)"));
        return;
    }
    if (p.leitorCodigoBarrasSerial()) {
        QString porta = p.PortaComunicacaoLeitor;
        if (!p.Parametrizado) {
            ComPort ini;
            ini.loadSettings(PastaConfiguracaoPorta() + QStringLiteral("PORT.INI"));
            porta = ini.port();
        }
        verificarLeitor(rel, l1, porta);
    } else {
        rel.ok(l1, QStringLiteral("sem leitor serial (leitor tipo teclado ou digitação)"));
    }
    if (p.leitorRFIDSerial())
        verificarLeitor(rel, l2, p.PortaComunicacaoLeitor2);
    else
        rel.ok(l2, QStringLiteral("não usado"));
}

// The login the station makes before every call, with the credentials registered for the service:
// a service that answers (even 401 to a bare request) is no use to a station it does not let in.
void verificarLogin(Relatorio& rel, int empresa, const QString& usuario) {
    const QString assunto = QStringLiteral("Login no serviço de rastreabilidade");
    const QString credenciais =
        QStringLiteral(
            "usuário %1 e senha de VORTA_MAT.INTEGRACAO_API (NOME = 'ECOTRACE'), CNPJ da empresa %2")
            .arg(usuario.isEmpty() ? QStringLiteral("(vazio)") : usuario)
            .arg(empresa);
    try {
        TFMXEcoTrace cli(QString(), 0);
        cli.SetSQLConexao(&DBXConnection());
        cli.SetCodigoEmpresaAutenticacao(empresa);
        cli.RestClient().ConnectTimeout = 3000;
        cli.RestClient().ReadTimeout = 3000;
        cli.RestClient().DefinePrazo(6000);
        if (cli.AutenticacaoExceptionEcoTraceMETODO().isEmpty())
            rel.erro(assunto,
                     QStringLiteral("o serviço respondeu ao login sem um token (%1)").arg(credenciais));
        else
            rel.ok(assunto, QStringLiteral("aceito (%1)").arg(credenciais));
    } catch (const AppError& e) {
        rel.erro(assunto, QStringLiteral("falhou (%1): %2").arg(credenciais, e.message()));
    }
}

void verificarServico(Relatorio& rel, int empresa) {
    const QString assunto = QStringLiteral("Serviço de rastreabilidade");
    if (!Consultas::Q_TestaMetodo()) {
        rel.ok(assunto, QStringLiteral("ECOTRACE não cadastrado: a estação não envia correlações"));
        return;
    }
    QString url, usuario;
    try {
        TFMXAutenticacao aut(&DBXConnection(), empresa, QStringLiteral("ECOTRACE"), 0);
        url = aut.BASEURL().trimmed();
        usuario = aut.EMAIL();
    } catch (const AppError& e) {
        rel.erro(assunto, e.message());
        return;
    }
    THttpCliente cliente;
    cliente.ConnectTimeout = 3000;
    cliente.ReadTimeout = 3000;
    const bool tls = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    try {
        const THttpResposta r = cliente.Executa(QStringLiteral("GET"), url + '/', QByteArray());
        QString t = QStringLiteral("%1 respondeu (HTTP %2)").arg(url).arg(r.status);
        if (tls)
            t += cliente.ArquivoCA.isEmpty()
                     ? QStringLiteral("; certificado TLS verificado pelas autoridades do sistema")
                     : QStringLiteral("; certificado TLS verificado com %1").arg(cliente.ArquivoCA);
        rel.ok(assunto, t);
    } catch (const AppError& e) {
        rel.erro(assunto, QStringLiteral("%1 não respondeu: %2").arg(url, e.message()));
        return;
    }
    verificarLogin(rel, empresa, usuario);
}

// A statement that touches an object the way the station does, on no row.
struct Prova {
    const char* oque;
    const char* sql;
};
// Runs each probe on the main connection; what fails, named with the database's text.
template <size_t N> QStringList faltasDasProvas(const Prova (&provas)[N]) {
    QStringList faltas;
    for (const Prova& p : provas) {
        try {
            Query q(DBXConnection(), QString::fromUtf8(p.sql));
            q.exec();
        } catch (const AppError& e) {
            faltas << QStringLiteral("%1: %2").arg(QString::fromUtf8(p.oque), e.message());
        }
    }
    return faltas;
}

// With the plant's contingency switch on, a registration made while the service is away goes to
// the outbox with the registration: the outbox must be there and the station allowed to use it,
// or such a registration fails. Each statement touches no row (the sequence gives one number).
void verificarContingencia(Relatorio& rel) {
    const QString assunto = QStringLiteral("Contingência do serviço");
    Database& db = DBXConnection();
    if (!Consultas::Q_TestaMetodo()) return; // no service, nothing is queued
    if (!ContingenciaEcotraceAtiva(db)) {
        // Rows left from when it was on still go out, and refused ones still wait for someone.
        QString fila;
        try {
            const Regras::ContagemFila c = Consultas::Q_ContagemFilaEcotrace();
            if (c.pendentes + c.recusados + c.semResposta + c.descartados > 0)
                fila = QStringLiteral("; fila: ") + Regras::TextoContagemFila(c);
        } catch (const AppError&) {
            // No outbox: nothing was ever queued.
        }
        rel.ok(assunto, QStringLiteral("desligada (VORTA_MAT.INTEGRACAO_API.CONTINGENCIA)") + fila);
        return;
    }
    const Prova provas[] = {
        {"leitura e bloqueio da fila VORTA_MAT.INTEGRACAO_PENDENTE",
         "SELECT ID_INTEGRACAO_PENDENTE, ID_REGISTRO_ABATE, CODIGO_EMPRESA, NOME_RECURSO, IDENTIFICADOR,\n"
         "       JSON_ENVIO, SITUACAO, TENTATIVAS, MENSAGEM, DATA_GRAVACAO, DATA_ENVIO, SEM_RESPOSTA\n"
         "  FROM VORTA_MAT.INTEGRACAO_PENDENTE WHERE 1 = 0 FOR UPDATE"},
        {"gravação na fila", "INSERT INTO VORTA_MAT.INTEGRACAO_PENDENTE\n"
                             "  (ID_INTEGRACAO_PENDENTE, ID_REGISTRO_ABATE, CODIGO_EMPRESA, NOME_RECURSO, "
                             "IDENTIFICADOR, JSON_ENVIO,\n"
                             "   SITUACAO, TENTATIVAS, MENSAGEM, DATA_GRAVACAO)\n"
                             "SELECT 0, 0, 0, 'EnviaCorrelacionamentoAbate', NULL, '{}', 'P', 0, NULL, "
                             "SYSDATE FROM DUAL WHERE 1 = 0"},
        {"marcação na fila", "UPDATE VORTA_MAT.INTEGRACAO_PENDENTE\n"
                             "   SET SITUACAO = SITUACAO, TENTATIVAS = TENTATIVAS, MENSAGEM = MENSAGEM, "
                             "DATA_ENVIO = DATA_ENVIO,\n"
                             "       SEM_RESPOSTA = SEM_RESPOSTA\n"
                             " WHERE 1 = 0"},
        {"sequência VORTA_MAT.SQ_INTEGRACAO_PENDENTE",
         "SELECT VORTA_MAT.SQ_INTEGRACAO_PENDENTE.NEXTVAL ID FROM DUAL"},
    };
    const QStringList faltas = faltasDasProvas(provas);
    if (!faltas.isEmpty()) {
        rel.erro(assunto, QStringLiteral(
                              "ligada, mas a estação não pode usar a fila de pendências, e um registro feito "
                              "com o serviço fora do ar falha. %1. Crie os objetos "
                              "(db/oracle/10_vorta_mat_pendente.sql no Oracle, "
                              "db/schema/75_vorta_mat_pendente.sql no PostgreSQL) e dê os direitos ao papel "
                              "VORTA_USER (db/oracle/90_grants.sql)")
                              .arg(faltas.join(QStringLiteral("; "))));
        return;
    }
    const Regras::ContagemFila c = Consultas::Q_ContagemFilaEcotrace();
    QString texto = QStringLiteral("ligada; fila VORTA_MAT.INTEGRACAO_PENDENTE pronta (%1)")
                        .arg(Regras::TextoContagemFila(c));
    QStringList avisos;
    if (c.recusados + c.semResposta > 0)
        avisos << QStringLiteral(
                      "%1 recusada(s) ou sem resposta esperam alguém: Fila Ecotrace (Alt+E) na estação")
                      .arg(c.recusados + c.semResposta);
    // Dropping from the station writes who, when and why on the row (columns of a later script).
    try {
        Query q(db, QStringLiteral(
                        "UPDATE VORTA_MAT.INTEGRACAO_PENDENTE\n"
                        "   SET MOTIVO_DESCARTE = MOTIVO_DESCARTE, USUARIO_DESCARTE = USUARIO_DESCARTE,\n"
                        "       DATA_DESCARTE = DATA_DESCARTE\n"
                        " WHERE 1 = 0"));
        q.exec();
    } catch (const AppError& e) {
        avisos << QStringLiteral("o descarte pela estação (Alt+E) não funciona: %1. Rode de novo "
                                 "db/oracle/10_vorta_mat_pendente.sql (Oracle) ou "
                                 "db/schema/75_vorta_mat_pendente.sql (PostgreSQL)")
                      .arg(e.message());
    }
    if (avisos.isEmpty())
        rel.ok(assunto, texto);
    else
        rel.aviso(assunto, texto + QStringLiteral("; ") + avisos.join(QStringLiteral("; ")));
}

// Every registration draws its sequence in VORTA_PEC.RESERVA_SEQUENCIA_ABATE: without it, or
// without the rights on it, no animal can be registered.
void verificarReservaSequencia(Relatorio& rel) {
    const QString assunto = QStringLiteral("Sequência de abate");
    const Prova provas[] = {
        {"leitura e bloqueio de VORTA_PEC.RESERVA_SEQUENCIA_ABATE",
         "SELECT DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_SEQUENCIA, SEQUENCIA_ABATE, ID_REGISTRO_ABATE, "
         "ID_LOTE_ABATE,\n"
         "       DATA_RESERVA\n"
         "  FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE WHERE 1 = 0 FOR UPDATE SKIP LOCKED"},
        {"reserva", "INSERT INTO VORTA_PEC.RESERVA_SEQUENCIA_ABATE\n"
                    "  (DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_SEQUENCIA, SEQUENCIA_ABATE, ID_REGISTRO_ABATE, "
                    "ID_LOTE_ABATE, DATA_RESERVA)\n"
                    "SELECT SYSDATE, 0, 0, 0, 0, 0, SYSDATE FROM DUAL WHERE 1 = 0"},
        {"liberação", "UPDATE VORTA_PEC.RESERVA_SEQUENCIA_ABATE SET ID_REGISTRO_ABATE = NULL WHERE 1 = 0"},
        {"remoção", "DELETE FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE WHERE 1 = 0"},
    };
    const QStringList faltas = faltasDasProvas(provas);
    if (!faltas.isEmpty()) {
        rel.erro(assunto,
                 QStringLiteral("a estação não pode reservar a sequência, e nenhum animal é registrado. "
                                "%1. Crie a tabela (db/oracle/30_vorta_pec_reserva.sql no Oracle, "
                                "db/schema/60_vorta_pec.sql no PostgreSQL) e dê os direitos ao papel "
                                "VORTA_USER (db/oracle/90_grants.sql)")
                     .arg(faltas.join(QStringLiteral("; "))));
        return;
    }
    rel.ok(assunto, QStringLiteral("reservas em VORTA_PEC.RESERVA_SEQUENCIA_ABATE prontas"));
}

// Label reprints are written to the database so every station's summary counts them. Without the
// table (or its rights) the labels still print, but the reprints stay in each station's local log
// and the summary leaves their figure out: a warning, not an error.
void verificarReimpressoes(Relatorio& rel) {
    const QString assunto = QStringLiteral("Reimpressões de etiquetas");
    const Prova provas[] = {
        {"leitura de VORTA_MAT.REIMPRESSAO_ETIQUETA",
         "SELECT ID_REIMPRESSAO_ETIQUETA, ID_REGISTRO_ABATE, TIPO_REIMPRESSAO, IDENTIFICACAO, COURO,\n"
         "       ESTACAO_TRABALHO, USUARIO, DATA_REIMPRESSAO\n"
         "  FROM VORTA_MAT.REIMPRESSAO_ETIQUETA WHERE 1 = 0"},
        {"gravação",
         "INSERT INTO VORTA_MAT.REIMPRESSAO_ETIQUETA\n"
         "  (ID_REIMPRESSAO_ETIQUETA, ID_REGISTRO_ABATE, TIPO_REIMPRESSAO, IDENTIFICACAO, COURO,\n"
         "   ESTACAO_TRABALHO, USUARIO, DATA_REIMPRESSAO)\n"
         "SELECT 0, 0, 'U', 1, 0, NULL, NULL, SYSDATE FROM DUAL WHERE 1 = 0"},
        {"sequência VORTA_MAT.SQ_REIMPRESSAO_ETIQUETA",
         "SELECT VORTA_MAT.SQ_REIMPRESSAO_ETIQUETA.NEXTVAL ID FROM DUAL"},
    };
    const QStringList faltas = faltasDasProvas(provas);
    if (faltas.isEmpty()) {
        rel.ok(assunto, QStringLiteral("gravadas em VORTA_MAT.REIMPRESSAO_ETIQUETA"));
        return;
    }
    rel.aviso(assunto,
              QStringLiteral("a estação não pode gravá-las no banco (%1): as etiquetas saem, mas as "
                             "reimpressões ficam só no log local e o resumo do lote e do turno não as "
                             "conta. Rode db/oracle/15_vorta_mat_reimpressao.sql (Oracle) ou "
                             "db/schema/76_vorta_mat_reimpressao.sql (PostgreSQL) e dê os direitos ao "
                             "papel VORTA_USER (db/oracle/90_grants.sql)")
                  .arg(faltas.join(QStringLiteral("; "))));
}
} // namespace

bool Module::EmpresaTemParametros(double empresa) {
    Query q(
        DBXConnection(),
        QStringLiteral("SELECT CODIGO_EMPRESA FROM VORTA_PEC.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
    q.bind(QStringLiteral("EMPRESA"), empresa);
    q.exec();
    return !q.isEmpty();
}

QString Module::MensagemEmpresaSemParametros(double empresa) {
    return QStringLiteral("A empresa %1 não tem os parâmetros do Ponto de Controle cadastrados "
                          "(VORTA_PEC.PARAMETROS). Peça ao responsável pelo sistema que os cadastre.")
        .arg(empresa);
}

Module::ResultadoVerificacao Module::VerificarConfiguracao(const QByteArray& connectionText,
                                                           const std::function<void(const QString&)>& linha) {
    Relatorio rel{linha, {}};
    rel.ok(QStringLiteral("Módulo"), caminhoModulo());
    verificarVersao(rel);

    const QString cfg = QStringLiteral("Configuração");
    try {
        if (!Settings::loaded()) Settings::load();
        rel.ok(cfg, Settings::path());
    } catch (const AppError& e) {
        rel.erro(cfg, e.message());
        return rel.fim();
    }
    for (const Settings::Finding& f : Settings::check())
        f.error ? rel.erro(cfg, f.text) : rel.aviso(cfg, f.text);
    if (!Settings::isText()) return rel.fim(); // its [host] values would only be its bytes

    // Where the station's local logs go (IT looks there first).
    const QString log = LogLocal::pasta();
    if (QDir().mkpath(log) && QFileInfo(log).isWritable())
        rel.ok(QStringLiteral("Log local"), log);
    else
        rel.aviso(QStringLiteral("Log local"), QStringLiteral("pasta sem gravação: %1").arg(log));

    QStringDecoder dec(QStringConverter::System);
    const ConnectionText ct = ConnectionText::parse(dec.decode(connectionText));
    Secrets::add(ct.password);
    const QString banco = QStringLiteral("Banco de dados");
    if (ct.serverName.isEmpty()) {
        rel.erro(banco, QStringLiteral("SERVER NAME não informado"));
        return rel.fim();
    }
    const QString alvo =
        QStringLiteral("%1 como %2 (driver %3)").arg(ct.serverName, ct.userName, Settings::driver());
    {
        // A bare connection first, so a refused role is told apart from a refused login.
        Database nua(QStringLiteral("VerificaConfiguracao"));
        nua.setDriver(Settings::driver());
        nua.setParam(QStringLiteral("DATABASE"), ct.serverName);
        nua.setParam(QStringLiteral("USER_NAME"), ct.userName);
        nua.setParam(QStringLiteral("PASSWORD"), ct.password);
        try {
            nua.open();
            rel.ok(banco, QStringLiteral("conectado a %1").arg(alvo));
        } catch (const AppError& e) {
            rel.erro(banco, QStringLiteral("%1: %2").arg(alvo, e.message()));
            return rel.fim();
        }
        const QString papel = QStringLiteral("Papel VORTA_USER");
        try {
            Query q(nua, TGlobal_Library::roleStatement(Settings::rolePassword()));
            q.exec();
            rel.ok(papel, nua.dialect() == SqlDialectKind::PostgreSQL
                              ? QStringLiteral("ativado (o PostgreSQL não confere a senha do papel)")
                              : QStringLiteral("ativado com a senha configurada"));
        } catch (const AppError& e) {
            rel.erro(papel, e.message());
        }
    }

    const QString sessao = QStringLiteral("Sessão");
    try {
        Module::conectar(connectionText);
        rel.ok(sessao, QStringLiteral("papel, idioma e empresa preparados"));
    } catch (const AppError& e) {
        rel.erro(sessao, e.message());
        return rel.fim();
    }

    try {
        const QDateTime servidor = DataHoraServidor();
        const qint64 dif = servidor.secsTo(Clock::now());
        const QString t = QStringLiteral("servidor %1, diferença de %2 s para este computador")
                              .arg(servidor.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")))
                              .arg(dif);
        clocksAgree(servidor, Clock::now()) ? rel.ok(QStringLiteral("Relógio"), t)
                                            : rel.erro(QStringLiteral("Relógio"), ClockMessage + ' ' + t);

        const int empresa = EmpresaSessao();
        const QString emp = QStringLiteral("Empresa %1").arg(empresa);
        Query q(DBXConnection(),
                QStringLiteral("SELECT PORTA_IMPRESSAO_PONTO1_COURO, IMPRIMIR_ETIQUETA_COURO_P1\n"
                               "  FROM VORTA_PEC.PARAMETROS\n"
                               " WHERE CODIGO_EMPRESA = :EMPRESA"));
        q.bind(QStringLiteral("EMPRESA"), double(empresa));
        q.exec();
        if (q.isEmpty())
            rel.erro(emp, MensagemEmpresaSemParametros(empresa));
        else
            rel.ok(emp, QStringLiteral("parâmetros do Ponto de Controle cadastrados"));

        verificarLeitores(rel, empresa);
        verificarPorta(rel, QStringLiteral("Impressora da etiqueta de identificação"),
                       PortaImpressao::ImpressoraSistema);
        verificarStatusImpressora(rel, QStringLiteral("Impressora da etiqueta de identificação"),
                                  PortaImpressao::ImpressoraSistema);
        if (!q.isEmpty() && q.value(QStringLiteral("IMPRIMIR_ETIQUETA_COURO_P1")).toDouble() != 0) {
            verificarPorta(rel, QStringLiteral("Impressora da etiqueta de couro"),
                           q.text(QStringLiteral("PORTA_IMPRESSAO_PONTO1_COURO")));
            verificarStatusImpressora(rel, QStringLiteral("Impressora da etiqueta de couro"),
                                      q.text(QStringLiteral("PORTA_IMPRESSAO_PONTO1_COURO")));
        } else
            rel.ok(QStringLiteral("Impressora da etiqueta de couro"),
                   QStringLiteral("não imprime neste ponto"));

        verificarServico(rel, empresa);
        verificarContingencia(rel);
        verificarReservaSequencia(rel);
        verificarReimpressoes(rel);
    } catch (const AppError& e) {
        rel.erro(sessao, e.message());
    }
    return rel.fim();
}
