// The station's labels in its dialogue: which labels print, the reprint state, the operator's choice.
#include "station/DialogoEstacaoEtiquetas.h"

#include "labels/U_EtiquetaZPLD7.h"
#include "module/Database.h"
#include "module/Errors.h"
#include "module/Falhas.h"
#include "module/Formats.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"

#include <utility>

namespace {

// An AppError carries its text as a QString; the text of another exception is read as UTF-8 from
// what(). The cast is on a pointer, so an exception of another type gives null here instead of
// throwing.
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
    // A destructor is noexcept by default, so an exception leaving f would end the program: a
    // callable given here has to deal with its own failures, as registrarReimpressao does. Locals
    // that f captures by reference must be declared before the guard, or they are gone when it
    // runs.
    ~AoSair() { f(); }
};
// Lets a guard be written as AoSair fim{lambda}. A lambda's type has no name to spell, and before
// C++20 an aggregate like this one needs the guide for its type to be deduced.
template <class F> AoSair(F) -> AoSair<F>;

} // namespace

// Called from the catch blocks of both label routines, before they raise the exception again. A
// record without a sequence still gives the message, with nothing after "Sequência:".
void TEtiquetasEstacao::falha(const TRegistroEtiqueta& r, const QString& mensagem) {
    tela.mostrarFalha(QStringLiteral("Atenção! Falha na Impressão da Etiqueta! Sequência: ") +
                          (r.sequenciaAbate ? EtiquetaZPL::textoNumero(*r.sequenciaAbate) : QString()),
                      QStringLiteral("Mensagem Técnica: ") + mensagem);
}

// False means that no label came back from the output part without an exception being raised; the
// screen is then not told and the callers note no reprint. Exceptions pass through to the calling
// label routine, which shows them.
bool TEtiquetasEstacao::imprimir(const TLayoutEtiquetaEstacao& layout, const TParametrosEtiquetaEstacao& p,
                                 const QVariant& idRegistro, const QVariant& cracha, bool reimpressao) {
    const Nullable<TEtiquetaEnviada> e =
        ImprimirEtiquetaEstacao(layout, idRegistro, cracha, tela.dataAbate(), p.defaultCompany, reimpressao,
                                [this](const QString& aviso) { dialogos.aviso(aviso, 15, false); });
    if (!e) return false;
    tela.etiquetaEnviada(*e);
    return true;
}

void TEtiquetasEstacao::anotarReimpressao(const QVariant& idRegistro, bool couro) {
    // Without a record there is no animal to log. The last-label reprint of a date with no animals
    // prints with id 0, and that label is dropped here.
    if (idRegistro.isNull() || !idRegistro.isValid() || idRegistro.toDouble() <= 0) return;
    // Both labels of one reprint note themselves in the same structure, each with its own flag, so
    // that registrarReimpressao writes one row for the two.
    reimpresso.idRegistro = idRegistro;
    (couro ? reimpresso.couro : reimpresso.identificacao) = true;
}

// Every station's summary counts the reprints, so they go to the database; a failure to write
// the row never stands in the way of the label, and a reprint that sent nothing writes nothing.
void TEtiquetasEstacao::registrarReimpressao(const QString& tipo) {
    // The notes are taken and cleared in one step, before anything can fail, so a second call
    // cannot write the same reprint again.
    const Reimpressao r = std::exchange(reimpresso, Reimpressao{});
    if (!r.identificacao && !r.couro) return;
    try {
        // Reprints run between registrations; a row inside someone else's transaction would
        // come and go with it.
        if (DBXConnection().inTransaction())
            throw AppError(QStringLiteral("transação aberta na conexão principal"));
        // tipo is "U" from the last-label button and "S" from the second copy. The two flags tell
        // which labels went out.
        EtiquetasEstacao::Q_RegistraReimpressao(r.idRegistro.toDouble(), tipo, r.identificacao, r.couro,
                                                NomeEstacao());
    } catch (const std::exception& e) {
        // This has to end here: the function runs inside the destructor of an AoSair, possibly
        // while a printing exception is already on its way out, and a second one leaving it would
        // end the program.
        ErroIgnorado("reimpressão: registro em VORTA_MAT.REIMPRESSAO_ETIQUETA", e);
    }
}

// The state flags pick the animal: with neither set it is the new registration in r, with
// ultimaEtiqueta it is the pending label or else the last one of the date, with segundaVia it is
// the typed sequence. Callers set the flag just before the call, and it is cleared on the way out.
void TEtiquetasEstacao::EmitirEtiquetaIdentificacao(const TParametrosEtiquetaEstacao& p,
                                                    const TRegistroEtiqueta& r) {
    const bool nova = !ultimaEtiqueta && !segundaVia;
    const bool copia = segundaVia;
    // Fixed before printing, because a successful print empties etiquetaPendente and the answer is
    // still needed afterwards.
    const bool daPendente = ultimaEtiqueta && etiquetaPendente.has_value();
    // Runs on every way out, exceptions included; a flag left set would make the next registration
    // print as a reprint.
    AoSair fim{[&] {
        // When a hide label is to follow, the sequence field must stay filled: EmitirEtiquetaCouro
        // reads the same value for its own query and hides the field itself.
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
        // Here a sequence that is not found stops the label, unlike the empty last-label result
        // above: the operator typed it and has to know. The return still passes through the guard.
        if (segundaVia) {
            const auto reg = EtiquetasEstacao::Q_SegundaVia(tela.dataAbate(), tela.valorSequencia(), empresa);
            if (!reg.encontrado) {
                dialogos.informacao(QStringLiteral("Etiqueta não encontrada"));
                tela.ocultarSequencia();
                return;
            }
            id = reg.id_registro_abate;
            cracha = reg.cracha;
        }
        const bool saiu = imprimir(LayoutIdentificacao(p), p, id, cracha, !nova);
        // A pending label goes out for the first time: not a reprint.
        if (saiu && !nova && !daPendente) anotarReimpressao(id, false);
        // A second copy leaves the pending label alone, since it concerns a sequence of the
        // operator's choice. When printing throws, this line is not reached and a pending label
        // stays pending.
        if (nova || daPendente) etiquetaPendente.reset();
    } catch (const std::exception& e) {
        // The registration stays: its correlation may be at the service already and its
        // sequence must not go to another animal. Its label waits for the reprint.
        if (nova) etiquetaPendente = r;
        // For a pending label the message must name its own sequence, as r is the dialogue's
        // current registration. The record is still there: it is emptied only after printing has
        // come back.
        falha(daPendente ? *etiquetaPendente : r, mensagemDe(e));
        // Raising it again also stops the hide label that would have followed, both after a
        // registration and in the reprints. The caller has to handle the exception.
        throw;
    }
}

// Works on the same flags as the identification label, but checks first whether a hide label is
// wanted at all, and for a reprint also checks the flag of the animal found.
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
        // These returns are silent: no hide label is a normal outcome. They come after the guard
        // is set up, so the flags are cleared and the sequence field hidden here too.
        if (!p.imprimeCouro()) return;
        if (reimpressao && !vReimprimirEtiquetaCouro) return;
        if (r.ImprimirEtiquetaCouro == 0) return;
        QVariant id = r.idRegistroAbate ? QVariant(*r.idRegistroAbate) : QVariant();
        QVariant cracha = r.numeroCracha ? QVariant(*r.numeroCracha) : QVariant();
        const double empresa = p.defaultCompany.value_or(0);
        // A null flag of the order asks for no hide label, as 0 does.
        auto semCouro = [](const QVariant& v) { return v.isNull() || v.toDouble() == 0; };
        const QString naoPertence =
            QStringLiteral(" não pertence a um Lote com Impressão de Etiqueta do Couro Ativa!");
        // If the identification label was reprinted just before, it has already emptied
        // etiquetaPendente and the animal comes from the query below. With only the hide label
        // ticked, the pending record is used and remains pending for its identification label.
        if (ultimaEtiqueta && etiquetaPendente) {
            id =
                etiquetaPendente->idRegistroAbate ? QVariant(*etiquetaPendente->idRegistroAbate) : QVariant();
            cracha = etiquetaPendente->numeroCracha ? QVariant(*etiquetaPendente->numeroCracha) : QVariant();
        } else if (ultimaEtiqueta) {
            const auto reg = EtiquetasEstacao::Q_UltimaEtiqueta(tela.dataAbate(), empresa);
            // The identification label goes out with id 0 in this case; the hide label is refused
            // with a notice.
            if (!reg.encontrado) {
                dialogos.aviso(QStringLiteral("Atenção! Nenhum Animal localizado para esta Data de Abate ") +
                                   tela.textoDataAbate() + QStringLiteral("!"),
                               15, false);
                return;
            }
            if (semCouro(reg.imprimir_etiqueta_couro)) {
                dialogos.aviso(QStringLiteral("Atenção! Animal sequência ") +
                                   textoSequencia(reg.sequencia_abate) + naoPertence,
                               15, false);
                return;
            }
            id = reg.id_registro_abate;
            cracha = reg.cracha;
        }
        if (segundaVia) {
            const auto reg = EtiquetasEstacao::Q_SegundaVia(tela.dataAbate(), tela.valorSequencia(), empresa);
            // The field needs no hiding here, as the guard does it for every second copy.
            if (!reg.encontrado) {
                dialogos.informacao(QStringLiteral("Etiqueta não encontrada"));
                return;
            }
            if (semCouro(reg.imprimir_etiqueta_couro)) {
                dialogos.aviso(QStringLiteral("Atenção! Animal sequência ") + tela.textoSequencia() +
                                   naoPertence,
                               15, false);
                return;
            }
            id = reg.id_registro_abate;
            cracha = reg.cracha;
        }
        const bool saiu = imprimir(LayoutCouro(p), p, id, cracha, reimpressao);
        // Only a label that was sent counts. daPendente was fixed at the start, so a hide label
        // printed for a pending animal is not logged as a reprint.
        if (saiu && reimpressao && !daPendente) anotarReimpressao(id, true);
    } catch (const std::exception& e) {
        // Nothing is kept for later, unlike a failed identification label: etiquetaPendente stays
        // as it was.
        falha(r, mensagemDe(e));
        throw;
    }
}

void TEtiquetasEstacao::EmitirEtiquetasRegistro(const TParametrosEtiquetaEstacao& p,
                                                const TRegistroEtiqueta& r) {
    // Both flags must be false for the routines below to take the animal from r and treat the
    // labels as new; a leftover flag would send them to the database for another animal.
    ultimaEtiqueta = false;
    segundaVia = false;
    if (p.imprimeIdentificacao()) EmitirEtiquetaIdentificacao(p, r);
    // Called without a condition because the routine decides for itself from the parameters and
    // the record.
    EmitirEtiquetaCouro(p, r);
}

void TEtiquetasEstacao::escolherReimpressao(const TParametrosEtiquetaEstacao& p, const QString& animal) {
    // Without a choice the values set by the button stand: identification label yes, hide label
    // no.
    if (!p.escolheReimpressao()) return;
    // The ticks count however the choice was closed.
    dialogos.escolherEtiquetas(animal, vReimprimirEtiquetaIdentificacao, vReimprimirEtiquetaCouro);
}

void TEtiquetasEstacao::B_UltimaEtiquetaClick(const TParametrosEtiquetaEstacao& p,
                                              const TRegistroEtiqueta& r) {
    // The starting ticks, which also erase whatever an earlier reprint left behind.
    vReimprimirEtiquetaCouro = false;
    vReimprimirEtiquetaIdentificacao = true;
    // The operator sees whose labels come out before choosing them.
    QString animal;
    if (p.escolheReimpressao()) {
        const auto reg = EtiquetasEstacao::Q_UltimaEtiqueta(tela.dataAbate(), p.defaultCompany.value_or(0));
        animal = reg.encontrado ? EtiquetasEstacao::descreverAnimal(reg)
                                : QStringLiteral("Nenhum animal registrado em ") + tela.textoDataAbate();
    }
    escolherReimpressao(p, animal);
    reimpresso = Reimpressao{};
    // Writes after both labels, so they share a row, and also when one throws. If the
    // identification label goes out and the hide label then fails, the row is still written, with
    // identificacao true and couro false.
    AoSair registrar{[&] { registrarReimpressao(QStringLiteral("U")); }};
    if (vReimprimirEtiquetaIdentificacao && p.imprimeIdentificacao()) {
        ultimaEtiqueta = true;
        EmitirEtiquetaIdentificacao(p, r);
    }
    if (vReimprimirEtiquetaCouro) {
        // Set again because EmitirEtiquetaIdentificacao clears it on leaving. Without it the hide
        // label would be taken for that of a new registration and printed from r.
        ultimaEtiqueta = true;
        EmitirEtiquetaCouro(p, r);
    }
}

// Prints nothing: it sets the starting ticks and asks for the sequence. ConfirmarSegundaVia does
// the rest and relies on these ticks where no choice is offered.
void TEtiquetasEstacao::B_SegundaViaClick(const TParametrosEtiquetaEstacao& p) {
    vReimprimirEtiquetaCouro = false;
    vReimprimirEtiquetaIdentificacao = true;
    // The labels are chosen once the sequence is typed, so that the choice can name its animal.
    if (p.imprimeIdentificacao()) tela.mostrarSequencia();
}

void TEtiquetasEstacao::ConfirmarSegundaVia(const TParametrosEtiquetaEstacao& p, const TRegistroEtiqueta& r) {
    // Zero or less means that no sequence was given: the request is dropped and the field closed.
    if (tela.valorSequencia() <= 0) {
        tela.ocultarSequencia();
        return;
    }
    if (p.escolheReimpressao()) {
        const auto reg = EtiquetasEstacao::Q_SegundaVia(tela.dataAbate(), tela.valorSequencia(),
                                                        p.defaultCompany.value_or(0));
        // No labels to choose for a sequence the date does not hold.
        if (!reg.encontrado) {
            dialogos.informacao(QStringLiteral("Etiqueta não encontrada"));
            tela.ocultarSequencia();
            return;
        }
        escolherReimpressao(p, EtiquetasEstacao::descreverAnimal(reg));
        // With nothing ticked neither label routine runs, so nobody else would hide the field.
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
        // The identification routine has cleared the flag, but left the sequence in its field
        // because this label was still to come.
        segundaVia = true;
        EmitirEtiquetaCouro(p, r);
    }
}

// ---- the dialogue's own labels ------------------------------------------------------------------

TParametrosEtiquetaEstacao ParametrosEtiquetaEstacao(const TParametros& p) {
    TParametrosEtiquetaEstacao e;
    e.defaultCompany = p.defaultCompany;
    e.metodoIdentificaAnimalAbate = p.metodoIdentificaAnimalAbate;
    e.idLayoutEtqIdentificaAbate = p.idLayoutEtqIdentificaAbate;
    e.layout_etiqueta_ativo = p.layout_etiqueta_ativo;
    e.novo_layout = p.novo_layout;
    e.portaImpressora = p.portaImpressora;
    e.imprimir_etiqueta_couro_p1 = p.imprimir_etiqueta_couro_p1.value_or(0);
    e.layout_etiqueta_couro = p.layout_etiqueta_couro;
    e.layout_etiqueta_couro_ativo = p.layout_etiqueta_couro_ativo.value_or(0);
    e.novo_layout_etiqueta_couro = p.novo_layout_etiqueta_couro.value_or(0);
    e.portaImpressoraCouro = p.portaImpressoraCouro;
    return e;
}

// A record of its own, so that a label kept in etiquetaPendente still names its animal after the
// dialogue has moved on to the next registration.
TRegistroEtiqueta RegistroEtiqueta(const TRegistroAbate& reg) {
    TRegistroEtiqueta r;
    r.idRegistroAbate = reg.idRegistroAbate;
    r.numeroCracha = reg.numeroCracha;
    r.sequenciaAbate = reg.sequenciaAbate;
    r.ImprimirEtiquetaCouro = reg.ImprimirEtiquetaCouro;
    return r;
}

void EtiquetasDoDialogo::iniciar() {
    envios.clear();
    d.dialogos.etiquetasIniciadas();
}

void EtiquetasDoDialogo::EmitirEtiquetasRegistro() {
    iniciar();
    // Parameters and registration are taken from the dialogue at each call, so a change in them
    // reaches the next label without further steps.
    rotinas.EmitirEtiquetasRegistro(ParametrosEtiquetaEstacao(d.Parametros),
                                    RegistroEtiqueta(d.RegistroAbate));
}

void EtiquetasDoDialogo::B_UltimaEtiquetaClick() {
    iniciar();
    rotinas.B_UltimaEtiquetaClick(ParametrosEtiquetaEstacao(d.Parametros), RegistroEtiqueta(d.RegistroAbate));
}

void EtiquetasDoDialogo::B_SegundaViaClick() {
    iniciar();
    rotinas.B_SegundaViaClick(ParametrosEtiquetaEstacao(d.Parametros));
}

void EtiquetasDoDialogo::ConfirmarSegundaVia() {
    // Enter with no sequence asked only hides the field: a label shown on screen stays open.
    if (valorSequencia() <= 0)
        envios.clear();
    else
        iniciar();
    // Called for an empty sequence as well: the routine then hides the field and returns.
    rotinas.ConfirmarSegundaVia(ParametrosEtiquetaEstacao(d.Parametros), RegistroEtiqueta(d.RegistroAbate));
}

QDate EtiquetasDoDialogo::dataAbate() const {
    return d.dataAbate();
}

QString EtiquetasDoDialogo::textoDataAbate() const {
    return d.dataAbate().toString(ShortDateFormat);
}

double EtiquetasDoDialogo::valorSequencia() const {
    return d.tela.valorSequenciaSegundaVia;
}

QString EtiquetasDoDialogo::textoSequencia() const {
    // The cast gives plain digits. QString::number on the double itself keeps six significant
    // digits, so 1234567 would read 1.23457e+06.
    return QString::number(qint64(valorSequencia()));
}

void EtiquetasDoDialogo::ocultarSequencia() {
    d.ocultarSequenciaSegundaVia();
}

void EtiquetasDoDialogo::mostrarSequencia() {
    d.mostrarSequenciaSegundaVia();
}

void EtiquetasDoDialogo::mostrarFalha(const QString& mensagem, const QString& tecnica) {
    d.mensagem(mensagem, Tela::Cor::Vermelho);
    d.mensagemTecnica(tecnica, Tela::Cor::Vermelho, 9);
}

void EtiquetasDoDialogo::etiquetaEnviada(const TEtiquetaEnviada& etiqueta) {
    // Listed before the dialogs are told, so enviadas() already holds this label when they react
    // to it.
    envios << etiqueta.mensagem();
    d.dialogos.etiquetaEnviada(etiqueta);
}
