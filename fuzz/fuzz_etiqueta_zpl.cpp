// The label template engines: bind names of a layout's statement, fields filled into a ZPL
// template ("<<COL>>" and "<<UNICODE COL>>"), column values as label text and bound values, and
// the fixed-field text layouts built around a statement.
#include "Fuzz.h"
#include "labels/LayoutTexto.h"
#include "labels/U_EtiquetaZPLD7.h"

#include <QDateTime>

namespace {

bool caractereNome(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#';
}

QVariant valor(FuzzedDataProvider& d) {
    switch (d.ConsumeIntegralInRange(0, 6)) {
    case 0:
        return QVariant();
    case 1:
        return Fuzz::numero(d);
    case 2:
        return d.ConsumeIntegral<qint64>();
    case 3:
        return QDateTime::fromMSecsSinceEpoch(d.ConsumeIntegral<qint64>() % 400000000000000LL);
    case 4:
        return QDate::fromJulianDay(d.ConsumeIntegral<int32_t>());
    case 5:
        return d.ConsumeBool();
    default:
        return Fuzz::utf8(d, 40);
    }
}

QMetaType tipo(FuzzedDataProvider& d) {
    static const int tipos[] = {QMetaType::UnknownType, QMetaType::QString, QMetaType::Int,
                                QMetaType::LongLong,    QMetaType::Double,  QMetaType::QDateTime,
                                QMetaType::QDate,       QMetaType::Bool};
    return QMetaType(tipos[d.ConsumeIntegralInRange<size_t>(0, std::size(tipos) - 1)]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::iniciarAplicacao();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace EtiquetaZPL;
    FuzzedDataProvider d(data, size);

    const QString sql = Fuzz::utf8(d, 300);
    const QStringList nomes = nomesParametros(sql);
    QStringList chaves;
    for (const QString& n : nomes) {
        Fuzz::verificar(!n.isEmpty() && sql.contains(':' + n), "a bind name is in the statement", n);
        for (QChar c : n)
            Fuzz::verificar(caractereNome(c), "bind names are name characters", n);
        Fuzz::verificar(!chaves.contains(n.toUpper()), "bind names listed once", n);
        chaves << n.toUpper();
    }

    QStringList colunas, valores;
    const int n = d.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < n; ++i) {
        colunas << Fuzz::latin1(d, 12);
        const QVariant v = valor(d);
        valores << textoValor(v);
        try {
            valorTipado(v, tipo(d));
        } catch (const AppError&) {
            // a value that cannot take the type is refused with a message
        }
    }
    const QString modelo = Fuzz::utf8(d, 400);
    const QString etiqueta = preencher(modelo, colunas, valores);
    if (!modelo.contains(QLatin1String("<<"))) Fuzz::verificar(etiqueta == modelo, "nothing to fill");
    textoNumero(Fuzz::numero(d));

    TCampoLayoutTexto campo;
    campo.tipo = d.ConsumeBool() ? QStringLiteral("V") : Fuzz::latin1(d, 2);
    campo.formato = Fuzz::latin1(d, 12);
    campo.tamanho = valor(d);
    campo.conteudo = Fuzz::utf8(d, 30);
    campo.nome = Fuzz::latin1(d, 12);
    QString s;
    try {
        MontarCampoLayoutTexto(campo, TTipoColunaLayout(d.ConsumeIntegralInRange(0, 3)), s,
                               d.ConsumeIntegralInRange(0, 50));
    } catch (const AppError&) {
    }
    LayoutTexto::literal(campo.conteudo);
    LayoutTexto::sqlFinal(s, sql);
    LayoutTexto::sqlFinalPostgres(s, sql, colunas);
    const QStringList linhas = LayoutTexto::linhas(colunas, valores);
    // Trimmed as the printer port trims: spaces and control characters, not a no-break space.
    for (const QString& l : linhas)
        Fuzz::verificar(l.isEmpty() || (l.front().unicode() > 0x20 && l.back().unicode() > 0x20),
                        "text layout lines trimmed", l);
    return 0;
}
