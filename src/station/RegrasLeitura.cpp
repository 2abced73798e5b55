/*
 * Turns key presses, reader codes and ear tags into commands, normalised numbers and Portuguese
 * texts for the operator. LeitorTecladoUSB gathers keys into a finished code,
 * InterpretarCodigoLido separates commands from plain codes, and NormalizarCodigoLido resolves a
 * plain one into a marker or tag number, which FormaDoBrinco can then judge. When the lot has no
 * document for a tag, AvisarSemDocumento chooses the message and whether the animal is accepted.
 * Only the keyboard buffer keeps state between calls; the other rules work from their arguments,
 * including the lookups passed in as functions. Markers are recognised by the siglas given to each
 * call, so one reading needs the same set at every step.
 */
#include "station/RegrasLeitura.h"

#include "module/Formats.h"
#include "shared/RotinasTexto.h"

#include <cmath>

namespace Regras {

const QString MensagemNumeroCurtoAmbiguo = QStringLiteral(
    "Operação não permitida! \rIdentificado mais de um brinco com o número informado.\rInforme o "
    "brinco inteiro.");
const QString MensagemBrincoInvalido = QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!");
const QString MensagemCrachaInvalido = QStringLiteral("NÚMERO DO CRACHÁ INVÁLIDO!");
const QString MensagemInformeBrincoContinuar = QStringLiteral("Informe o BRINCO para poder continuar!");

// A null equals nothing here, not even 0. The comparison is exact, which suits codes and ids
// rather than measured values.
bool Igual(const Nullable<double>& v, double x) {
    return v && *v == x;
}
// A null differs from an empty string here, whereas Texto turns both into the same empty text;
// choose between them by whether that difference matters.
bool Igual(const Nullable<QString>& v, const QString& x) {
    return v && *v == x;
}
QString Texto(const Nullable<QString>& v) {
    return v.value_or(QString());
}

namespace {

// Reads everything from inicio on as one decimal number, so "I 3" gives 3 but "I3A" gives null.
// Missing digits and values too large for 64 bits also give null, which keeps them apart from a
// real 0.
Nullable<qint64> numeroApos(const QString& codigo, int inicio) {
    bool ok = false;
    const qint64 n = codigo.mid(inicio).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// The command keeps its type and field even when the number is unreadable: "S" alone is still a
// Sexo command with a null number. The text holds the whole code, letter included.
ComandoLido comNumero(ComandoLido::Tipo tipo, int atalho, const QString& codigo) {
    ComandoLido c;
    c.tipo = tipo;
    c.atalho = atalho;
    c.numero = numeroApos(codigo, 1);
    c.texto = codigo;
    return c;
}

} // namespace

// Comparisons are case-sensitive, so commands must arrive in upper case, as LeitorTecladoUSB
// delivers them. The first match wins, and a code matching nothing keeps the type Codigo and field
// 0.
ComandoLido InterpretarCodigoLido(const QString& codigoLido) {
    const QString codigo = codigoLido.trimmed();
    ComandoLido c;
    c.texto = codigo;
    if (codigo == QLatin1String("900000")) {
        c.tipo = ComandoLido::Confirmar;
        c.atalho = Atalho::Confirma;
        return c;
    }
    // Matched against the whole code, so "F1" does not swallow "F11". F10 and F12 have no entry
    // and come back as plain codes; confirming by reader goes through "900000" above.
    static const struct {
        const char* texto;
        int atalho;
    } teclas[] = {{"F1", 112}, {"F2", 113}, {"F3", 114}, {"F4", 115}, {"F5", 116},
                  {"F6", 117}, {"F7", 118}, {"F8", 119}, {"F9", 120}, {"F11", 122}};
    for (const auto& t : teclas)
        if (codigo == QLatin1String(t.texto)) {
            c.tipo = ComandoLido::TeclaFuncao;
            c.atalho = t.atalho;
            return c;
        }
    // Must come before at(0), which is not valid on an empty string.
    if (codigo.isEmpty()) return c;
    const QChar p = codigo.at(0);
    // "SB " starts a marker, not a sex command.
    if (p == 'S' && !(codigo.size() > 1 && codigo.at(1) == 'B'))
        return comNumero(ComandoLido::Sexo, Atalho::Sexo, codigo);
    // From here the first letter alone decides, whatever follows it: "RX" is a Raca command with a
    // null number, not a plain code.
    if (p == 'I') return comNumero(ComandoLido::Idade, Atalho::Idade, codigo);
    if (p == 'R') return comNumero(ComandoLido::Raca, Atalho::Raca, codigo);
    if (p == 'T') return comNumero(ComandoLido::Tipificacao, Atalho::Tipificacao, codigo);
    if (p == 'Q') return comNumero(ComandoLido::Qualidade, Atalho::Qualidade, codigo);
    if (p == 'G') return comNumero(ComandoLido::Genero, Atalho::Genero, codigo);
    if (codigo.startsWith(QLatin1String("DM"))) {
        c.tipo = ComandoLido::DesclassificacaoManual;
        c.atalho = Atalho::Desclassificacao;
        c.texto = codigo.mid(2).trimmed();
        return c;
    }
    if (codigo.startsWith(QLatin1String("BC"))) {
        c.tipo = ComandoLido::BrincoPorComando;
        c.atalho = Atalho::Brinco;
        // Unlike the DM text, this is not trimmed again, so a space between "BC" and the tag stays
        // in the result.
        c.texto = codigo.mid(2);
        return c;
    }
    return c;
}

// A null number equals neither 1 nor 2, so an unreadable command falls through to null as well.
Nullable<QString> SexoDoComando(const Nullable<qint64>& numero) {
    if (numero == 1) return QStringLiteral("M");
    if (numero == 2) return QStringLiteral("F");
    return std::nullopt;
}

// Both conditions are needed: "0105500123400058" has 16 characters and becomes "105500123400058",
// while a 15-character number starting with "0" keeps it.
QString AjustarNumero16(const QString& numero) {
    if (numero.size() == 16 && numero.at(0) == '0') return numero.mid(1);
    return numero;
}

// Markers are settled first and return at once, so they reach neither the lookups nor the
// 16-character rule. Any other code is kept as read unless a short-number lookup replaces it.
CodigoNormalizado NormalizarCodigoLido(const QString& codigoLido, int atalhoAcionado,
                                       const TSiglaRastreabilidade& siglas, const BuscasNumeroCurto& buscas) {
    CodigoNormalizado r;
    const QString codigo = codigoLido.trimmed();
    r.codigo = codigo;
    if (atalhoAcionado != Atalho::Brinco) return r;
    // The code is already trimmed, so this needs something after the space; a bare "SB" goes on to
    // the later tests. Whatever follows the prefix is dropped and only the lot's sigla remains.
    if (codigo.left(3) == QLatin1String("SB ")) {
        r.codigo = siglas.SB;
        return r;
    }
    if (codigo.left(5) == siglas.SB_EX) {
        r.codigo = siglas.SB_EX;
        return r;
    }
    if (codigo.left(2) == siglas.NR) {
        r.codigo = siglas.NR;
        return r;
    }
    if (codigo.size() == 6) {
        // An unset lookup counts as one that found no row, so a caller may leave any of them out.
        // Only the length is tested here, not whether the six characters are digits.
        const Nullable<Linha14Digitos> l14 = buscas.q14Digitos ? buscas.q14Digitos(codigo) : std::nullopt;
        if (l14) {
            // Several matches end the reading: codigo still holds the short number then, so
            // callers must check abandonar before using it.
            if (l14->qtdeData > 1) {
                r.abandonar = true;
                return r;
            }
            r.codigo = l14->numeroDia;
        } else if (const Nullable<LinhaSisbov> ls = buscas.qSisbov ? buscas.qSisbov(codigo) : std::nullopt) {
            r.codigo = ls->numeroDia;
            // Several matches do not abandon the reading here. The lot's own number is preferred,
            // and the one already taken from the first row stays when the lot lookup is unset or
            // returns null.
            if (ls->quantidade > 1 && buscas.qSisbovLote)
                if (const Nullable<QString> lote = buscas.qSisbovLote(codigo)) r.codigo = *lote;
        }
    }
    // Runs after the lookups so that a 16-character number coming from the database is shortened
    // in the same way as one read whole.
    r.codigo = AjustarNumero16(r.codigo);
    return r;
}

QString NormalizarIdentificadorRFID(const QString& pacote) {
    const QString t = pacote.trimmed();
    // The longer length is tested first because such a packet would also pass the test for 16.
    // With at least 34 characters, the 15 taken from index 7 are always there.
    if (t.size() >= 34) return t.mid(7, 15);
    if (t.size() >= 16) return t.left(15);
    return t;
}

// Nothing is trimmed here: a marker with a space around it does not match, so callers must pass
// the tag already trimmed, as FormaDoBrinco does.
bool EhMarcador(const QString& brinco, const TSiglaRastreabilidade& siglas) {
    return brinco == siglas.NR || brinco == siglas.SB || brinco == siglas.SB_EX;
}

bool EhMarcador(const Nullable<QString>& brinco, const TSiglaRastreabilidade& siglas) {
    return brinco && EhMarcador(*brinco, siglas);
}

MensagemBrinco MensagemSemDocumento(const QString& brinco, const TSiglaRastreabilidade& siglas) {
    if (brinco == siglas.SB_EX) return {QStringLiteral("Animal sem Brinco - Exportável!"), true};
    if (brinco == siglas.SB) return {QStringLiteral("Animal Sem Brinco!"), true};
    if (brinco == siglas.NR) return {QStringLiteral("Animal Não Rastreado!"), true};
    return {QStringLiteral("D.I.A. Não Localizado!"), false};
}

FormaBrinco FormaDoBrinco(const QString& brinco, const TSiglaRastreabilidade& siglas) {
    const QString t = brinco.trimmed();
    // Tested before the digits, since a marker containing letters would otherwise be refused as
    // something that is not a tag.
    if (EhMarcador(t, siglas)) return FormaBrinco::Marcador;
    if (t.isEmpty() || ContemNaoDigito(t)) return FormaBrinco::NaoEBrinco;
    for (const int n : TamanhosBrinco)
        if (t.size() == n) return FormaBrinco::Numero;
    return FormaBrinco::NaoEBrinco;
}

QString MensagemNaoEBrinco(const QString& brinco) {
    const QString t = brinco.trimmed();
    // Reader noise can be hundreds of characters: the line shows enough to recognise it.
    const QString mostrado = t.size() > 20 ? t.left(20) + QStringLiteral("…") : t;
    // The count comes from the full text, not the shortened one: 31 digits are shown as the first
    // 20 with an ellipsis, but reported as 31.
    const QString motivo = ContemNaoDigito(t) ? QStringLiteral("tem letras ou sinais")
                                              : QStringLiteral("tem %1 dígitos").arg(t.size());
    // Both values go into a single arg call, so a "%2" inside the noise that was read is shown as
    // it is and not replaced by the reason.
    return QStringLiteral("\"%1\" não é brinco (%2)! Leia o brinco de novo.").arg(mostrado, motivo);
}

// The first case that applies wins: marker, another lot, another day, found nowhere. A marker
// therefore ignores both rows, and a tag present in both is reported by its lot. The last case
// relies on the defaults of AvisoSemDocumento, accepted and amber.
AvisoSemDocumento AvisarSemDocumento(const QString& brinco, const TSiglaRastreabilidade& siglas,
                                     const Nullable<BrincoOutroLote>& outroLote,
                                     const Nullable<BrincoOutroDia>& outroDia) {
    AvisoSemDocumento a;
    if (EhMarcador(brinco, siglas)) {
        a.caso = CasoSemDocumento::Marcador;
        a.texto = MensagemSemDocumento(brinco, siglas).texto;
        a.ambar = false;
        return a;
    }
    // Fixed notation without decimals: the default format would show 1234567 as "1.23457e+06".
    auto n = [](double v) { return QString::number(v, 'f', 0); };
    if (outroLote) {
        a.caso = CasoSemDocumento::OutroLote;
        a.aceitar = false;
        a.texto = outroLote->abatido ? QStringLiteral("Brinco já abatido hoje no lote %1 (seq. lote %2)!")
                                           .arg(n(outroLote->numeroLote), n(outroLote->sequenciaLote))
                                     : QStringLiteral("Brinco do lote %1 (seq. lote %2), não deste lote!")
                                           .arg(n(outroLote->numeroLote), n(outroLote->sequenciaLote));
        a.orientacao = outroLote->abatido
                           ? QStringLiteral("Confira o brinco do animal e leia de novo (F2).")
                           : QStringLiteral("Confira o animal; para abatê-lo, troque de lote (F3).");
        return a;
    }
    if (outroDia) {
        a.caso = CasoSemDocumento::OutroDia;
        a.aceitar = false;
        // Each part brings its own leading comma, so either may be missing: lot 12 and sequence 45
        // give ", lote 12, seq. 45", and with both null the date is followed directly by "!".
        QString onde;
        if (outroDia->numeroLote) onde = QStringLiteral(", lote %1").arg(n(*outroDia->numeroLote));
        if (outroDia->sequenciaAbate) onde += QStringLiteral(", seq. %1").arg(n(*outroDia->sequenciaAbate));
        a.texto = QStringLiteral("Brinco abatido em %1%2!")
                      .arg(outroDia->dataAbate.toString(QStringLiteral("dd/MM/yyyy")), onde);
        a.orientacao = QStringLiteral("Brinco de outro dia: confira o animal e leia de novo (F2).");
        return a;
    }
    a.texto = QStringLiteral("D.I.A. Não Localizado!");
    a.orientacao =
        QStringLiteral("Brinco sem D.I.A. em nenhum lote: confira o número antes de confirmar (F12).");
    return a;
}

QString TextoIdentificacao(const QString& versao, const QString& estacao, const QString& usuario,
                           double empresa) {
    // Blank values show as "?" so that a missing setting is visible in the header instead of
    // leaving a gap.
    auto ou = [](const QString& v) { return v.trimmed().isEmpty() ? QStringLiteral("?") : v.trimmed(); };
    return QStringLiteral("v%1 · Estação %2 · Usuário %3 · Empresa %4")
        .arg(ou(versao), ou(estacao), ou(usuario), QString::number(empresa, 'f', 0));
}

Ajuda AjudaEstacao(const TSiglaRastreabilidade& siglas) {
    auto t = [](const char* s) { return QString::fromUtf8(s); };
    Ajuda a;
    a.teclas = {
        {t("F1"), t("Tipificação"), {}},
        {t("F2"), t("Brinco (ler outro)"), {}},
        {t("F3"), t("Lote"), {}},
        {t("F4"), t("Crachá / etiqueta"), {}},
        {t("F5"), t("Sexo (cada toque troca M/F)"), {}},
        {t("F6"), t("Idade"), {}},
        {t("F7"), t("Raça"), {}},
        {t("F8"), t("Desclassificação manual"), {}},
        {t("F9"), t("Gênero"), {}},
        {t("F10"), t("Carimbo"), {}},
        {t("F11"), t("Qualidade"), {}},
        {t("F12"), t("Confirmar o animal"), {}},
        {t("Ctrl+Shift+B"), t("Digitar um código de barras"), {}},
        {t("Ctrl+Shift+D"), t("Alterar a data de abate"), {}},
        {t("Alt+V / Alt+U"), t("Segunda via / última etiqueta"), {}},
        {t("Alt+E"), t("Fila do Ecotrace: pendentes, recusados (reenviar, descartar)"), {}},
        {t("Alt+L"), t("Resumo do lote e do turno (PDF, impressão)"), {}},
        {t("Esc"), t("Fechar a prévia da etiqueta ou esta ajuda"), {}},
        {t("Alt+S"), t("Sair (pergunta se há animal sem confirmar)"), {}},
        {t("Ctrl+F1"), t("Esta ajuda"), {}},
    };
    // Written by hand, so a command added to or changed in InterpretarCodigoLido must be changed
    // here too. Each example has to be a code which that function takes as a command.
    a.codigos = {
        {t("900000"), t("Confirmar (F12)"), t("900000")},
        {t("F1…F9, F11"), t("A tecla de mesmo nome"), t("F5")},
        {t("S1 / S2"), t("Sexo macho / fêmea"), t("S1")},
        {t("I + código"), t("Idade (faixa)"), t("I3")},
        {t("R + código"), t("Raça"), t("R1")},
        {t("T + número"), t("Tipificação"), t("T3")},
        {t("Q + número"), t("Qualidade"), t("Q2")},
        {t("G + número"), t("Gênero"), t("G1")},
        {t("DM + sigla"), t("Desclassificação manual"), t("DMCARENCIA")},
        {t("BC + brinco"), t("Brinco lido como está"), t("BC105500123400058")},
    };
    // Built from TamanhosBrinco so the help follows the accepted lengths, now "14, 15, 16
    // dígitos". Six is left out because short numbers have their own row.
    QStringList tamanhos;
    for (const int n : TamanhosBrinco)
        if (n != 6) tamanhos << QString::number(n);
    a.brincos = {
        {tamanhos.join(t(", ")) + t(" dígitos"), t("Número do D.I.A. (16 com 0 inicial: os últimos 15)"), {}},
        {t("6 dígitos"), t("Número curto (dígitos 10 a 15 do D.I.A.)"), {}},
        {siglas.NR, t("Animal não rastreado"), {}},
        {siglas.SB + t(" (ou \"SB \" + número)"), t("Animal sem brinco"), {}},
        {siglas.SB_EX, t("Animal sem brinco, exportável"), {}},
    };
    return a;
}

// Any other active field leaves the result as Nada. The length of a tag is not checked: "123" is
// passed on for processing, and it is FormaDoBrinco that refuses it.
ResultadoDigitacao ValidarDigitacao(int atalhoAcionado, const QString& textoBrinco,
                                    const QString& textoCracha, const TSiglaRastreabilidade& siglas) {
    ResultadoDigitacao r;
    if (atalhoAcionado == Atalho::Brinco) {
        const QString t = textoBrinco.trimmed();
        const bool marcador = t == siglas.SB_EX || t == siglas.SB || t == siglas.NR;
        if (t.isEmpty() || t == QLatin1String("?") || (ContemNaoDigito(t) && !marcador)) {
            r.tipo = ResultadoDigitacao::Invalido;
            r.atalho = Atalho::Brinco;
            r.mensagem = MensagemBrincoInvalido;
        } else {
            r.tipo = ResultadoDigitacao::Processar;
            // The field's text goes on untrimmed; the trimmed copy serves only the checks.
            r.texto = textoBrinco;
        }
    } else if (atalhoAcionado == Atalho::Cracha) {
        const QString t = textoCracha.trimmed();
        // A badge may contain letters, so only an empty field or the "?" placeholder is refused.
        if (t.isEmpty() || t == QLatin1String("?")) {
            r.tipo = ResultadoDigitacao::Invalido;
            r.atalho = Atalho::Cracha;
            r.mensagem = MensagemCrachaInvalido;
        } else {
            r.tipo = ResultadoDigitacao::Processar;
            r.texto = textoCracha;
        }
    }
    return r;
}

PassoCracha DecidirCracha(bool leuBrinco, const TParametros& par) {
    // Comes before the label test, so a label station also asks for the tag first.
    if (!leuBrinco) return PassoCracha::PedirBrinco;
    if (par.identificaPorEtiqueta()) return PassoCracha::IrParaSexo;
    return PassoCracha::VerificarCracha;
}

QString MensagemCrachaJaLido(const QDate& dataAbate) {
    return QStringLiteral("Crachá já lido nesta data de abate (") + dataAbate.toString(ShortDateFormat) +
           QStringLiteral(") !");
}

QString FormatarCrachaSequencia(double sequencia) {
    const QString t = TextoInteiro(sequencia);
    // Returns before the padding, which would otherwise turn an empty text into "0000".
    if (t.isEmpty()) return t;
    // The sign is set aside while padding, so -7 becomes "-0007" and not "00-7".
    if (t.startsWith('-')) return QStringLiteral("-") + t.mid(1).rightJustified(4, '0');
    return t.rightJustified(4, '0');
}

Nullable<QString> CrachaDoRegistro(const TParametros& par, const TRegistroAbate& reg) {
    // Both conditions must hold, otherwise the badge that was read is recorded, null included. A
    // null sequence is formatted as 0.
    if (par.identificaPorEtiqueta() && par.crachaNestePonto())
        return FormatarCrachaSequencia(reg.sequenciaAbate.value_or(0));
    return reg.numeroCracha;
}

Nullable<int> AtalhoAposBrinco(const TParametros& par, bool leuCracha) {
    if (!par.crachaNestePonto()) return std::nullopt;
    if (!par.identificaPorCracha() || leuCracha) return Atalho::Sexo;
    return Atalho::Cracha;
}

// Changes nothing, so it can be asked before the key is fed. A buffer in use always starts with
// "X" or "x", so the first test means that no code is under way. An "x" 30 ms after the last key
// belongs to the code; one 1500 ms later starts afresh; at exactly 1000 ms it still belongs.
bool LeitorTecladoUSB::comecaCodigo(QChar tecla, qint64 instanteMs) const {
    if (tecla != 'X' && tecla != 'x') return false;
    // A reader behind caps lock types "x": a later "x" inside the code must not restart it.
    return !buf.startsWith(QLatin1Char('X'), Qt::CaseInsensitive) || instanteMs - ultimaTecla > AbandonoMs;
}

// An "X" is the only way into an empty buffer; until one comes, every key, Enter included, is left
// to the screen. Callers that leave the moment at its default 0 see no gaps, so a code is never
// abandoned and always counts as a burst.
LeitorTecladoUSB::Resultado LeitorTecladoUSB::alimentar(QChar tecla, qint64 instanteMs) {
    const bool fim = tecla == '\r' || tecla == '\n' || tecla.isNull();
    if (comecaCodigo(tecla, instanteMs)) {
        // Replaces the buffer, dropping any abandoned code, and restarts the burst measure.
        buf = tecla;
        emRajada = true;
        ultimaTecla = instanteMs;
        return Resultado::Consumida;
    }
    if (buf.isEmpty()) return Resultado::NaoConsumida;
    const qint64 intervalo = instanteMs - ultimaTecla;
    // One slow key spoils the burst until the next "X": gaps of 10, 80 and 10 ms give false. The
    // gap before Enter counts too, and a clock that goes backwards also ends the burst.
    emRajada = emRajada && intervalo >= 0 && intervalo <= IntervaloRajadaMs;
    ultimaTecla = instanteMs;
    if (!fim) {
        buf += tecla;
        return Resultado::Consumida;
    }
    // Upper case matters because InterpretarCodigoLido tells commands by capital letters: "xs1"
    // becomes "S1". An "X" followed at once by Enter still ends a code, an empty one.
    ultimoCodigo = buf.mid(1).toUpper();
    ultimaRajada = emRajada;
    // Only the buffer is emptied; codigo() and rajada() keep describing this code until the next
    // one ends.
    buf.clear();
    return Resultado::CodigoLido;
}

} // namespace Regras
