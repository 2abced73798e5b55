#include "labels/EtiquetasEstacao.h"

#include "forms/Dialogs.h"
#include "forms/U_Aviso.h"
#include "labels/LayoutTexto.h"
#include "labels/PortaImpressao.h"
#include "labels/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"
#include "module/Database.h"
#include "module/Errors.h"
#include "module/Falhas.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"

#include <QCheckBox>
#include <cmath>
#include <memory>
#include <utility>

namespace EtiquetasEstacao {

QString inteiro(double v) {
    return QString::number(qint64(std::llround(v)));
}

namespace {
const QString colunasRegistro = QStringLiteral(
    "SELECT R.*, O.IMPRIMIR_ETIQUETA_COURO\n"
    "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
    " INNER JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
    " INNER JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n");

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
    q.bind("data_abate", QDateTime(data_abate, QTime(0, 0)));
    q.bind("codigo_empresa", codigo_empresa);
    return lerRegistro(q);
}

Registro Q_SegundaVia(const QDate& data_abate, double sequencia_abate, double codigo_empresa) {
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
    q.bind("ESTACAO", estacao.left(100));
    q.exec();
}

QString descreverAnimal(const Registro& r) {
    const QString seq =
        r.sequencia_abate.isNull() ? QStringLiteral("?") : inteiro(r.sequencia_abate.toDouble());
    const QString brinco = r.numero_brinco.toString().trimmed();
    return QStringLiteral("Seq. %1 - brinco %2").arg(seq, brinco.isEmpty() ? QStringLiteral("?") : brinco);
}

PreviaZpl::Graficos graficosDoBanco() {
    Query q(DBXConnection(),
            QStringLiteral("SELECT ARQUIVO FROM VORTA_PCP.ARQUIVOS_GRF ORDER BY ID_ARQUIVOS_GRF"));
    q.exec();
    PreviaZpl::Graficos g;
    for (q.first(); !q.eof(); q.next())
        PreviaZpl::carregarGraficos(q.text("ARQUIVO"), g);
    return g;
}

} // namespace EtiquetasEstacao

QString TEtiquetaEnviada::mensagem() const {
    return QStringLiteral("Etiqueta %1 enviada para %2 (%3).")
        .arg(couro ? QStringLiteral("do couro") : QStringLiteral("de identificação"), porta, destino);
}

TPreviaEtiqueta TEtiquetaEnviada::previa() const {
    PreviaZpl::Graficos graficos = EtiquetasEstacao::graficosDoBanco();
    TPreviaEtiqueta p;
    p.dpi = dpi;
    for (const QString& t : textos) {
        const TPreviaEtiqueta uma = PreviaZpl::renderizarEtiqueta(t, dpi, &graficos);
        for (TCampoPrevia c : uma.campos) {
            c.pagina += int(p.paginas.size());
            p.campos << c;
        }
        p.paginas += uma.paginas;
        for (const QString& a : uma.avisos)
            if (!p.avisos.contains(a)) p.avisos << a;
        p.copias = uma.copias;
    }
    return p;
}

namespace {

const QString avisoInativo = QStringLiteral(
    "O Layout (%1) parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", alterar o Layout no "
    "cadastro de Parâmetros de Compra Gado!");
const QString caminhoParametros = QStringLiteral(
    "\"Parâmetros Compra de Gado\" - Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo ");
const QString campoIdentificacao = QStringLiteral("\"Layout Etiqueta Identificação!");
const QString campoCouro = QStringLiteral("\"Layout\" em \"Imprimir Etiqueta Rastreabilidade Couro");

// A configuration notice, then a silent stop that carries the notice's text.
[[noreturn]] void avisar(const QString& texto) {
    MostraAviso(texto, 15, false);
    throw SilentAbort(texto.trimmed());
}

QString mensagemDe(const std::exception& e) {
    if (auto* a = dynamic_cast<const AppError*>(&e)) return a->message();
    return QString::fromUtf8(e.what());
}

// Whole-number text of a nullable value; empty when null.
QString textoSequencia(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    return EtiquetaZPL::textoValor(v);
}

// Runs f at scope exit, also when an exception leaves the scope.
template <class F> struct AoSair {
    F f;
    ~AoSair() { f(); }
};
template <class F> AoSair(F) -> AoSair<F>;

} // namespace

void TEtiquetasEstacao::falha(const TRegistroEtiqueta& r, const QString& mensagem) {
    tela.mostrarFalha(QStringLiteral("Atenção! Falha na Impressão da Etiqueta! Sequência: ") +
                          (r.sequenciaAbate ? EtiquetaZPL::textoNumero(*r.sequenciaAbate) : QString()),
                      QStringLiteral("Mensagem Técnica: ") + mensagem);
}

bool TEtiquetasEstacao::imprimirLayout(const Nullable<double>& layout, const Nullable<double>& ativo,
                                       const Nullable<double>& novo, const QString& porta,
                                       const QString& avisoSemLayout, const QString& avisoSemSql,
                                       const TParametrosEtiquetaEstacao& p, const QVariant& idRegistro,
                                       const QVariant& cracha, bool couro, bool reimpressao) {
    if (!layout) avisar(avisoSemLayout);
    const QString id = EtiquetasEstacao::inteiro(*layout);
    if (ativo && *ativo == 0) avisar(avisoInativo.arg(id));
    const Nullable<QString> sql =
        BuscaValorCampo(QStringLiteral("VORTA_VEN.LAYOUT_EXP"), QStringLiteral("SQL"),
                        QStringLiteral("ID_LAYOUT_EXP"), id, QStringLiteral("ATIVO = 1"));
    if (!sql || sql->trimmed().isEmpty()) avisar(avisoSemSql.arg(id));

    // The station sets the parameters the statement has; any other stays unset.
    TConsultaEtiqueta Q_SQL(*sql);
    if (Q_SQL.temParametro(QStringLiteral("ID_REGISTRO_ABATE")))
        Q_SQL.setParam(QStringLiteral("ID_REGISTRO_ABATE"), idRegistro, QMetaType::fromType<double>());
    if (Q_SQL.temParametro(QStringLiteral("CRACHA")))
        Q_SQL.setParam(QStringLiteral("CRACHA"), cracha, QMetaType::fromType<QString>());
    if (Q_SQL.temParametro(QStringLiteral("DATA_ABATE")))
        Q_SQL.setParam(QStringLiteral("DATA_ABATE"), QDateTime(tela.dataAbate(), QTime(0, 0)),
                       QMetaType::fromType<QDateTime>());
    if (Q_SQL.temParametro(QStringLiteral("EMPRESA")))
        Q_SQL.setParam(QStringLiteral("EMPRESA"), p.defaultCompany ? QVariant(*p.defaultCompany) : QVariant(),
                       QMetaType::fromType<double>());

    PortaImpressao::RegistroEnvios enviados;
    if (novo && *novo == 1)
        ImprimirEtiquetaZPL(Q_SQL, porta, *layout);
    else
        ImprimirLayoutTexto(Q_SQL, porta, *layout);
    if (enviados.envios().empty()) return false; // the statement found nothing to print
    TEtiquetaEnviada e;
    e.couro = couro;
    e.reimpressao = reimpressao;
    e.porta = porta;
    e.destino = enviados.envios().back().destino;
    e.dpi = enviados.envios().back().dpi;
    e.confirmado = true;
    for (const auto& envio : enviados.envios()) {
        e.textos << envio.texto;
        e.confirmado = e.confirmado && envio.confirmado;
    }
    tela.etiquetaEnviada(e);
    return true;
}

void TEtiquetasEstacao::anotarReimpressao(const QVariant& idRegistro, bool couro) {
    if (idRegistro.isNull() || !idRegistro.isValid() || idRegistro.toDouble() <= 0) return;
    reimpresso.idRegistro = idRegistro;
    (couro ? reimpresso.couro : reimpresso.identificacao) = true;
}

// Every station's summary counts the reprints, so they go to the database; a failure to write
// the row never stands in the way of the label, and a reprint that sent nothing writes nothing.
void TEtiquetasEstacao::registrarReimpressao(const QString& tipo) {
    const Reimpressao r = std::exchange(reimpresso, Reimpressao{});
    if (!r.identificacao && !r.couro) return;
    try {
        // Reprints run between registrations; a row inside someone else's transaction would
        // come and go with it.
        if (DBXConnection().inTransaction())
            throw AppError(QStringLiteral("transação aberta na conexão principal"));
        EtiquetasEstacao::Q_RegistraReimpressao(r.idRegistro.toDouble(), tipo, r.identificacao, r.couro,
                                                NomeEstacao());
    } catch (const std::exception& e) {
        ErroIgnorado("reimpressão: registro em VORTA_MAT.REIMPRESSAO_ETIQUETA", e);
    }
}

void TEtiquetasEstacao::EmitirEtiquetaIdentificacao(const TParametrosEtiquetaEstacao& p,
                                                    const TRegistroEtiqueta& r) {
    const bool nova = !ultimaEtiqueta && !segundaVia;
    const bool copia = segundaVia;
    const bool daPendente = ultimaEtiqueta && etiquetaPendente.has_value();
    AoSair fim{[&] {
        if (copia && !vReimprimirEtiquetaCouro) tela.ocultarSequencia();
        segundaVia = false;
        ultimaEtiqueta = false;
        vReimprimirEtiquetaIdentificacao = false;
    }};
    try {
        QVariant id = r.idRegistroAbate ? QVariant(*r.idRegistroAbate) : QVariant();
        QVariant cracha = r.numeroCracha ? QVariant(*r.numeroCracha) : QVariant();
        const double empresa = p.defaultCompany.value_or(0);
        if (daPendente) {
            // The carcass in front of the operator is the one whose label did not print.
            id =
                etiquetaPendente->idRegistroAbate ? QVariant(*etiquetaPendente->idRegistroAbate) : QVariant();
            cracha = etiquetaPendente->numeroCracha ? QVariant(*etiquetaPendente->numeroCracha) : QVariant();
        } else if (ultimaEtiqueta) {
            // An empty result is not reported here: the label gets 0 and an empty badge.
            const auto reg = EtiquetasEstacao::Q_UltimaEtiqueta(tela.dataAbate(), empresa);
            id = reg.encontrado ? reg.id_registro_abate : QVariant(0.0);
            cracha = reg.encontrado ? reg.cracha : QVariant(QString());
        }
        if (segundaVia) {
            const auto reg = EtiquetasEstacao::Q_SegundaVia(tela.dataAbate(), tela.valorSequencia(), empresa);
            if (!reg.encontrado) {
                Dialogs::information(QStringLiteral("Etiqueta não encontrada"));
                tela.ocultarSequencia();
                return;
            }
            id = reg.id_registro_abate;
            cracha = reg.cracha;
        }
        const bool saiu = imprimirLayout(
            p.idLayoutEtqIdentificaAbate, p.layout_etiqueta_ativo, p.novo_layout, p.portaImpressora,
            QStringLiteral("É necessário informar o layout a ser impresso no programa ") + caminhoParametros +
                campoIdentificacao,
            QStringLiteral("É necessário informar o SQL para o Layout %1, informado em: ") +
                caminhoParametros + campoIdentificacao,
            p, id, cracha, false, !nova);
        // A pending label goes out for the first time: not a reprint.
        if (saiu && !nova && !daPendente) anotarReimpressao(id, false);
        if (nova || daPendente) etiquetaPendente.reset();
    } catch (const std::exception& e) {
        // The registration stays: its correlation may be at the service already and its
        // sequence must not go to another animal. Its label waits for the reprint.
        if (nova) etiquetaPendente = r;
        falha(daPendente ? *etiquetaPendente : r, mensagemDe(e));
        throw;
    }
}

void TEtiquetasEstacao::EmitirEtiquetaCouro(const TParametrosEtiquetaEstacao& p, const TRegistroEtiqueta& r) {
    const bool reimpressao = ultimaEtiqueta || segundaVia;
    const bool copia = segundaVia;
    const bool daPendente = ultimaEtiqueta && etiquetaPendente.has_value();
    AoSair fim{[&] {
        if (copia) tela.ocultarSequencia();
        segundaVia = false;
        ultimaEtiqueta = false;
        vReimprimirEtiquetaCouro = false;
    }};
    try {
        if (p.imprimir_etiqueta_couro_p1 == 0) return;
        if (reimpressao && !vReimprimirEtiquetaCouro) return;
        if (r.ImprimirEtiquetaCouro == 0) return;
        QVariant id = r.idRegistroAbate ? QVariant(*r.idRegistroAbate) : QVariant();
        QVariant cracha = r.numeroCracha ? QVariant(*r.numeroCracha) : QVariant();
        const double empresa = p.defaultCompany.value_or(0);
        // A null flag of the order asks for no hide label, as 0 does.
        auto semCouro = [](const QVariant& v) { return v.isNull() || v.toDouble() == 0; };
        const QString naoPertence =
            QStringLiteral(" não pertence a um Lote com Impressão de Etiqueta do Couro Ativa!");
        if (ultimaEtiqueta && etiquetaPendente) {
            id =
                etiquetaPendente->idRegistroAbate ? QVariant(*etiquetaPendente->idRegistroAbate) : QVariant();
            cracha = etiquetaPendente->numeroCracha ? QVariant(*etiquetaPendente->numeroCracha) : QVariant();
        } else if (ultimaEtiqueta) {
            const auto reg = EtiquetasEstacao::Q_UltimaEtiqueta(tela.dataAbate(), empresa);
            if (!reg.encontrado) {
                MostraAviso(QStringLiteral("Atenção! Nenhum Animal localizado para esta Data de Abate ") +
                                tela.textoDataAbate() + QStringLiteral("!"),
                            15, false);
                return;
            }
            if (semCouro(reg.imprimir_etiqueta_couro)) {
                MostraAviso(QStringLiteral("Atenção! Animal sequência ") +
                                textoSequencia(reg.sequencia_abate) + naoPertence,
                            15, false);
                return;
            }
            id = reg.id_registro_abate;
            cracha = reg.cracha;
        }
        if (segundaVia) {
            const auto reg = EtiquetasEstacao::Q_SegundaVia(tela.dataAbate(), tela.valorSequencia(), empresa);
            if (!reg.encontrado) {
                Dialogs::information(QStringLiteral("Etiqueta não encontrada"));
                return;
            }
            if (semCouro(reg.imprimir_etiqueta_couro)) {
                MostraAviso(QStringLiteral("Atenção! Animal sequência ") + tela.textoSequencia() +
                                naoPertence,
                            15, false);
                return;
            }
            id = reg.id_registro_abate;
            cracha = reg.cracha;
        }
        const bool saiu =
            imprimirLayout(p.layout_etiqueta_couro, p.layout_etiqueta_couro_ativo,
                           p.novo_layout_etiqueta_couro, p.portaImpressoraCouro,
                           QStringLiteral("É necessário informar o layout a ser impresso no programa ") +
                               caminhoParametros + campoCouro + QStringLiteral(" "),
                           QStringLiteral("É necessário informar o SQL para o Layout %1, informado em: ") +
                               caminhoParametros + campoCouro + QStringLiteral("!"),
                           p, id, cracha, true, reimpressao);
        if (saiu && reimpressao && !daPendente) anotarReimpressao(id, true);
    } catch (const std::exception& e) {
        falha(r, mensagemDe(e));
        throw;
    }
}

void TEtiquetasEstacao::EmitirEtiquetasRegistro(const TParametrosEtiquetaEstacao& p,
                                                const TRegistroEtiqueta& r) {
    ultimaEtiqueta = false;
    segundaVia = false;
    if (p.metodoIdentificaAnimalAbate == QStringLiteral("E")) EmitirEtiquetaIdentificacao(p, r);
    EmitirEtiquetaCouro(p, r);
}

void TEtiquetasEstacao::escolherReimpressao(const TParametrosEtiquetaEstacao& p, const QString& animal) {
    if (p.imprimir_etiqueta_couro_p1 != 1) return;
    auto dlg = std::make_unique<TF_PontoControleRastreabilidade1SelecionarEtiqueta>(tela.janela());
    dlg->nomearAnimal(animal);
    dlg->exec();
    // The ticks count however the dialog was closed.
    vReimprimirEtiquetaIdentificacao = dlg->chkEtiquetaIdentificacao->isChecked();
    vReimprimirEtiquetaCouro = dlg->chkEtiquetaCouro->isChecked();
}

void TEtiquetasEstacao::B_UltimaEtiquetaClick(const TParametrosEtiquetaEstacao& p,
                                              const TRegistroEtiqueta& r) {
    vReimprimirEtiquetaCouro = false;
    vReimprimirEtiquetaIdentificacao = true;
    // The operator sees whose labels come out before choosing them.
    QString animal;
    if (p.imprimir_etiqueta_couro_p1 == 1) {
        const auto reg = EtiquetasEstacao::Q_UltimaEtiqueta(tela.dataAbate(), p.defaultCompany.value_or(0));
        animal = reg.encontrado ? EtiquetasEstacao::descreverAnimal(reg)
                                : QStringLiteral("Nenhum animal registrado em ") + tela.textoDataAbate();
    }
    escolherReimpressao(p, animal);
    reimpresso = Reimpressao{};
    AoSair registrar{[&] { registrarReimpressao(QStringLiteral("U")); }};
    if (vReimprimirEtiquetaIdentificacao && p.metodoIdentificaAnimalAbate == QStringLiteral("E")) {
        ultimaEtiqueta = true;
        EmitirEtiquetaIdentificacao(p, r);
    }
    if (vReimprimirEtiquetaCouro) {
        ultimaEtiqueta = true;
        EmitirEtiquetaCouro(p, r);
    }
}

void TEtiquetasEstacao::B_SegundaViaClick(const TParametrosEtiquetaEstacao& p) {
    vReimprimirEtiquetaCouro = false;
    vReimprimirEtiquetaIdentificacao = true;
    // The labels are chosen once the sequence is typed, so that the choice can name its animal.
    if (p.metodoIdentificaAnimalAbate == QStringLiteral("E")) tela.mostrarSequencia();
}

void TEtiquetasEstacao::ConfirmarSegundaVia(const TParametrosEtiquetaEstacao& p, const TRegistroEtiqueta& r) {
    if (tela.valorSequencia() <= 0) {
        tela.ocultarSequencia();
        return;
    }
    if (p.imprimir_etiqueta_couro_p1 == 1) {
        const auto reg = EtiquetasEstacao::Q_SegundaVia(tela.dataAbate(), tela.valorSequencia(),
                                                        p.defaultCompany.value_or(0));
        // No labels to choose for a sequence the date does not hold.
        if (!reg.encontrado) {
            Dialogs::information(QStringLiteral("Etiqueta não encontrada"));
            tela.ocultarSequencia();
            return;
        }
        escolherReimpressao(p, EtiquetasEstacao::descreverAnimal(reg));
        if (!vReimprimirEtiquetaIdentificacao && !vReimprimirEtiquetaCouro) {
            tela.ocultarSequencia();
            return;
        }
    }
    reimpresso = Reimpressao{};
    AoSair registrar{[&] { registrarReimpressao(QStringLiteral("S")); }};
    if (vReimprimirEtiquetaIdentificacao) {
        segundaVia = true;
        EmitirEtiquetaIdentificacao(p, r);
    }
    if (vReimprimirEtiquetaCouro) {
        segundaVia = true;
        EmitirEtiquetaCouro(p, r);
    }
}
