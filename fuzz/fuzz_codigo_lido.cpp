// Reader codes as the station reads them: command parsing, ear-tag normalisation (short-number
// lookups answered from the input), keyed tags and badges, RFID packets, the keyboard-type reader,
// and the badge/sequence texts written for a registration.
#include "Fuzz.h"
#include "shared/RotinasGerais.h"
#include "station/RegrasLeitura.h"
#include "station/RegrasLote.h"

#include <cmath>

using namespace Regras;

namespace {

bool soDigitos(const QString& t) {
    const QString d = t.startsWith('-') ? t.mid(1) : t;
    if (d.isEmpty()) return false;
    for (QChar c : d)
        if (c < '0' || c > '9') return false;
    return true;
}

void comandos(const QString& codigo) {
    const ComandoLido c = InterpretarCodigoLido(codigo);
    const QString t = codigo.trimmed();
    switch (c.tipo) {
    case ComandoLido::Codigo:
        Fuzz::verificar(c.atalho == 0 && c.texto == t, "plain code keeps its trimmed text", codigo);
        break;
    case ComandoLido::Confirmar:
        Fuzz::verificar(t == QLatin1String("900000") && c.atalho == Atalho::Confirma, "confirm code", codigo);
        break;
    case ComandoLido::TeclaFuncao:
        Fuzz::verificar(c.atalho >= 112 && c.atalho <= 122 && c.atalho != 121, "function key", codigo);
        break;
    case ComandoLido::Sexo:
        Fuzz::verificar(t.startsWith('S') && !t.startsWith(QLatin1String("SB")), "sex command", codigo);
        break;
    case ComandoLido::DesclassificacaoManual:
        Fuzz::verificar(t.startsWith(QLatin1String("DM")) && c.texto == c.texto.trimmed(), "DM command",
                        codigo);
        break;
    case ComandoLido::BrincoPorComando:
        Fuzz::verificar(t.startsWith(QLatin1String("BC")) && c.texto == t.mid(2), "BC command", codigo);
        break;
    default:
        Fuzz::verificar(c.atalho >= 112 && c.atalho <= 123, "letter command field", codigo);
    }
    const Nullable<QString> sexo = SexoDoComando(c.numero);
    Fuzz::verificar(!sexo || *sexo == QLatin1String("M") || *sexo == QLatin1String("F"), "sex of S command");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::iniciarAplicacao();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider d(data, size);
    TSiglaRastreabilidade siglas;
    if (d.ConsumeBool()) {
        siglas.NR = Fuzz::latin1(d, 6);
        siglas.SB = Fuzz::latin1(d, 6);
        siglas.SB_EX = Fuzz::latin1(d, 8);
    }
    const int atalho = d.ConsumeBool() ? Atalho::Brinco : d.ConsumeIntegralInRange(-1, 124);
    const double qtde14 = d.ConsumeIntegralInRange(-1, 3), qtdeSisbov = d.ConsumeIntegralInRange(-1, 3);
    const QString dia14 = Fuzz::latin1(d, 20), diaSisbov = Fuzz::latin1(d, 20), diaLote = Fuzz::latin1(d, 20);
    const uint8_t respostas = d.ConsumeIntegral<uint8_t>();
    const double sequencia = Fuzz::numero(d);
    const QString codigo = Fuzz::latin1(d, 200);

    comandos(codigo);

    BuscasNumeroCurto buscas;
    buscas.q14Digitos = [&](const QString&) -> Nullable<Linha14Digitos> {
        if (!(respostas & 1)) return std::nullopt;
        return Linha14Digitos{dia14, qtde14};
    };
    buscas.qSisbov = [&](const QString&) -> Nullable<LinhaSisbov> {
        if (!(respostas & 2)) return std::nullopt;
        return LinhaSisbov{diaSisbov, qtdeSisbov};
    };
    if (respostas & 4)
        buscas.qSisbovLote = [&](const QString&) -> Nullable<QString> {
            if (!(respostas & 8)) return std::nullopt;
            return diaLote;
        };
    const CodigoNormalizado n = NormalizarCodigoLido(codigo, atalho, siglas, buscas);
    if (atalho != Atalho::Brinco)
        Fuzz::verificar(!n.abandonar && n.codigo == codigo.trimmed(), "outside the tag field: trimmed code",
                        codigo);
    if (n.abandonar)
        Fuzz::verificar(codigo.trimmed().size() == 6 && qtde14 > 1,
                        "only an ambiguous short number is dropped", codigo);
    else if (atalho == Atalho::Brinco)
        Fuzz::verificar(!(n.codigo.size() == 16 && n.codigo.at(0) == '0'), "16-character rule applied",
                        n.codigo);

    const ResultadoDigitacao r = ValidarDigitacao(atalho, codigo, Fuzz::latin1(d, 20), siglas);
    if (r.tipo == ResultadoDigitacao::Processar && atalho == Atalho::Brinco) {
        const QString t = codigo.trimmed();
        Fuzz::verificar(!t.isEmpty() && t != QLatin1String("?"), "keyed tag accepted only with text", codigo);
        Fuzz::verificar(!ContemNaoDigito(t) || EhMarcador(t, siglas), "keyed tag: digits or a marker",
                        codigo);
    }

    const QString rfid = NormalizarIdentificadorRFID(codigo);
    Fuzz::verificar(rfid.size() <= 15 || codigo.trimmed().size() < 16, "RFID identifier of 15 characters",
                    codigo);

    // Keys at fuzzed moments: bursts, a person's pauses, a clock stepped back.
    LeitorTecladoUSB leitor;
    qint64 instante = d.ConsumeIntegral<int32_t>();
    for (QChar c : codigo) {
        instante += d.ConsumeIntegralInRange<int>(-5, 2000);
        if (leitor.alimentar(c, instante) == LeitorTecladoUSB::Resultado::CodigoLido)
            Fuzz::verificar(leitor.codigo() == leitor.codigo().toUpper(), "keyboard reader code upper-cased");
    }

    MensagemSemDocumento(codigo, siglas);

    // Badge and sequence texts of a registration: digits (and a sign) or nothing at all.
    const QString cracha = FormatarCrachaSequencia(sequencia);
    const QString texto = TextoSequencia(sequencia);
    Fuzz::verificar(std::isfinite(sequencia) ? soDigitos(cracha) && soDigitos(texto)
                                             : cracha.isEmpty() && texto.isEmpty(),
                    "sequence texts", QString::number(sequencia, 'g', 17) + " " + cracha + " " + texto);
    Fuzz::verificar(cracha.isEmpty() || cracha.size() >= 4, "badge of at least four digits", cracha);
    return 0;
}
