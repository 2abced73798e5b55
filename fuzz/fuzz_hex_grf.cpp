// Hex and character conversions on the way to printers and the service: "<<UNICODE …>>" hex text,
// the service's \u escapes and hex helpers, accent removal, the printer's ANSI bytes and control
// trimming, and the pre-ticking walk of the GRF upload.
#include "Fuzz.h"
#include "labels/ImpressaoGrf.h"
#include "labels/PortaImpressao.h"
#include "shared/RotinasGerais.h"
#include "traceability/UDeDadosParaJSON.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::iniciarAplicacao();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider d(data, size);
    const QByteArray hex = Fuzz::bytes(d, 200);
    const QString unicode = HexParaTexto(hex);
    Fuzz::verificar(unicode.size() <= hex.size() / 4, "four hex digits a character", unicode);

    const QString latin = Fuzz::latin1(d, 120);
    const QString ida = TFMXUtils::StringToHex(latin);
    Fuzz::verificar(ida.size() == 2 * latin.size(), "two hex digits a Latin-1 character", ida);
    Fuzz::verificar(TFMXUtils::HexToString(ida) == latin.mid(1, 100), "hex round trip", latin);

    const QString texto = Fuzz::utf8(d, 300);
    try {
        TFMXUtils::ReplaceHexToString(texto);
    } catch (const AppError&) {
        // "\u" followed by something that is not hex: refused with a message
    }
    try {
        TFMXUtils::HexToString(texto);
    } catch (const AppError&) {
    }
    const QString semAcento = TFMXUtils::RemoveAcento(texto);
    for (QChar c : semAcento)
        Fuzz::verificar(c.unicode() < 128, "accent removal gives ASCII", semAcento);
    TFMXUtils::ReplaceCommaText(texto);

    const QByteArray ansi = PortaImpressao::paraAnsi(texto);
    Fuzz::verificar(ansi.size() <= texto.size(), "one byte a character at most");
    const QString aparado = PortaImpressao::aparaControles(texto);
    Fuzz::verificar(aparado.isEmpty() || (aparado.front() > ' ' && aparado.back() > ' '),
                    "no blank or control at the ends", aparado);

    std::vector<ImpressaoGrf::Pacote> pacotes(d.ConsumeIntegralInRange(0, 6));
    for (auto& p : pacotes)
        p.ID_PACOTE_GRF = d.ConsumeIntegralInRange(0, 5);
    QVariantList ligados;
    for (int i = d.ConsumeIntegralInRange(0, 6); i > 0; --i)
        ligados << (d.ConsumeBool() ? QVariant(d.ConsumeIntegralInRange(0, 5))
                                    : QVariant(Fuzz::latin1(d, 2)));
    ImpressaoGrf::preMarcar(pacotes, ligados);
    return 0;
}
