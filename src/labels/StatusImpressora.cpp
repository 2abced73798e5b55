#include "labels/StatusImpressora.h"

#include "module/Settings.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

#include <QList>

QStringList TStatusImpressora::problemas() const {
    QStringList p;
    if (semPapel) p << QStringLiteral("sem papel");
    if (cabecaAberta) p << QStringLiteral("cabeça de impressão aberta");
    if (semFita) p << QStringLiteral("sem fita");
    if (pausada) p << QStringLiteral("em pausa");
    if (bufferCheio) p << QStringLiteral("memória de recepção cheia");
    return p;
}

namespace StatusImpressora {

namespace {
// The framed strings of an answer, in order.
QList<QByteArray> strings(const QByteArray& r) {
    QList<QByteArray> out;
    qsizetype i = 0;
    while ((i = r.indexOf('\x02', i)) >= 0) {
        const qsizetype fim = r.indexOf('\x03', i + 1);
        if (fim < 0) break;
        out << r.mid(i + 1, fim - i - 1);
        i = fim + 1;
    }
    return out;
}

bool flag(const QList<QByteArray>& campos, int i) {
    return i < campos.size() && campos[i].trimmed() == "1";
}
} // namespace

bool respostaCompleta(const QByteArray& resposta) {
    return strings(resposta).size() >= 3;
}

std::optional<TStatusImpressora> interpretar(const QByteArray& resposta) {
    const QList<QByteArray> s = strings(resposta);
    if (s.size() < 2) return std::nullopt;
    // String 1: comm settings, paper out, pause, label length, formats, buffer full, ...
    // String 2: function settings, unused, head up, ribbon out, ...
    const QList<QByteArray> a = s[0].split(','), b = s[1].split(',');
    if (a.size() < 6 || b.size() < 4) return std::nullopt;
    TStatusImpressora st;
    st.semPapel = flag(a, 1);
    st.pausada = flag(a, 2);
    st.bufferCheio = flag(a, 5);
    st.cabecaAberta = flag(b, 2);
    st.semFita = flag(b, 3);
    return st;
}

QByteArray resposta(const TStatusImpressora& s) {
    auto f = [](bool b) { return b ? "1" : "0"; };
    QByteArray r;
    r += "\x02"
         "030," +
         QByteArray(f(s.semPapel)) + "," + f(s.pausada) + ",1218,000," + f(s.bufferCheio) +
         ",0,0,000,0,0,0\x03\r\n";
    r += "\x02"
         "001,0," +
         QByteArray(f(s.cabecaAberta)) + "," + f(s.semFita) + ",0,2,6,0,00000000,1,000\x03\r\n";
    r += "\x02"
         "1234,0\x03\r\n";
    return r;
}

QString mensagem(const QString& porta, const TStatusImpressora& s) {
    return QStringLiteral("Impressora %1 não está pronta: %2.")
        .arg(porta, s.problemas().join(QStringLiteral(", ")));
}

namespace {
struct Silenciosas {
    QMutex trava;
    QHash<QString, QDateTime> desde;
};
Silenciosas& silenciosasDoProcesso() {
    static Silenciosas s;
    return s;
}
} // namespace

void lembrarSilenciosa(const QString& porta) {
    Silenciosas& s = silenciosasDoProcesso();
    QMutexLocker l(&s.trava);
    s.desde.insert(porta, QDateTime::currentDateTimeUtc());
}

void esquecerSilenciosa(const QString& porta) {
    Silenciosas& s = silenciosasDoProcesso();
    QMutexLocker l(&s.trava);
    s.desde.remove(porta);
}

bool silenciosa(const QString& porta) {
    const int segundos = qMax(0, Settings::value(QStringLiteral("printer/status_retry_s"), 600).toInt());
    Silenciosas& s = silenciosasDoProcesso();
    QMutexLocker l(&s.trava);
    const auto it = s.desde.constFind(porta);
    if (it == s.desde.cend()) return false;
    if (it->secsTo(QDateTime::currentDateTimeUtc()) < segundos) return true;
    s.desde.erase(it); // time to ask again
    return false;
}

QStringList silenciosas() {
    Silenciosas& s = silenciosasDoProcesso();
    QMutexLocker l(&s.trava);
    QStringList r = s.desde.keys();
    r.sort();
    return r;
}

} // namespace StatusImpressora
