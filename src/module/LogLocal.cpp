#include "module/LogLocal.h"

#include "module/Clock.h"
#include "module/Database.h"
#include "module/Mascara.h"
#include "module/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <mutex>

namespace {

std::mutex& trava() {
    static std::mutex m;
    return m;
}

QString& pastaDefinida() {
    static QString p;
    return p;
}

// Channel names become file names: keep them plain.
QString nomeSeguro(const QString& canal) {
    QString n;
    for (QChar c : canal)
        n += (c.isLetterOrNumber() && c.unicode() < 128) || c == '-' || c == '_' ? c : QChar('_');
    return n.isEmpty() ? QStringLiteral("estacao") : n;
}

QString nomeRotacao(const QString& base, int n) {
    return base + QStringLiteral(".%1.log").arg(n);
}

void roda(const QString& pasta, const QString& canal, int arquivos) {
    const QString base = QDir(pasta).filePath(canal);
    QFile::remove(nomeRotacao(base, arquivos));
    for (int i = arquivos - 1; i >= 1; --i)
        if (QFile::exists(nomeRotacao(base, i)))
            QFile::rename(nomeRotacao(base, i), nomeRotacao(base, i + 1));
    QFile::rename(base + QStringLiteral(".log"), nomeRotacao(base, 1));
}

} // namespace

QString LogLocal::pasta() {
    {
        std::lock_guard<std::mutex> l(trava());
        if (!pastaDefinida().isEmpty()) return pastaDefinida();
    }
    const QString configurada = Settings::text(QStringLiteral("log/folder")).trimmed();
    if (!configurada.isEmpty()) return configurada;
    QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dados.isEmpty()) dados = QDir::tempPath();
    return QDir(dados).filePath(QStringLiteral("PontoControleRastreabilidade/log"));
}

QString LogLocal::arquivo(const QString& canal) {
    return QDir(pasta()).filePath(nomeSeguro(canal) + QStringLiteral(".log"));
}

void LogLocal::definePasta(const QString& p) {
    std::lock_guard<std::mutex> l(trava());
    pastaDefinida() = p;
}

void LogLocal::escreve(const QString& canal, const QString& texto, const QStringList& segredos) {
    try {
        const QString dir = pasta();
        const qint64 limite =
            qMax<qint64>(16, Settings::value(QStringLiteral("log/max_kb"), 2048).toLongLong()) * 1024;
        const int arquivos = qBound(1, Settings::value(QStringLiteral("log/files"), 5).toInt(), 99);
        const QString limpo = Secrets::scrub(MascaraSegredos(texto, segredos));

        QString entrada =
            Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QStringLiteral(" | ");
        const QStringList linhas =
            QString(limpo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
        for (int i = 0; i < linhas.size(); ++i)
            entrada += (i ? QStringLiteral("    ") : QString()) + linhas[i] + '\n';
        const QByteArray bytes = entrada.toUtf8();

        std::lock_guard<std::mutex> l(trava());
        if (!QDir().mkpath(dir)) return;
        const QString nome = nomeSeguro(canal);
        const QString caminho = QDir(dir).filePath(nome + QStringLiteral(".log"));
        const qint64 tamanho = QFileInfo(caminho).size();
        if (tamanho > 0 && tamanho + bytes.size() > limite) roda(dir, nome, arquivos);
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        f.write(bytes);
    } catch (...) {
        // A local log must never stop the work it records.
    }
}

namespace {
QtMessageHandler& handlerAnterior() {
    static QtMessageHandler h = nullptr;
    return h;
}
std::atomic<bool>& instalado() {
    static std::atomic<bool> i{false};
    return i;
}
// Set while a message is being written here: what the writing itself warns is not written
// again, and a message already in the log is not written twice.
thread_local bool jaNoLog = false;

void copiaParaLog(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if (!jaNoLog && tipo != QtDebugMsg && tipo != QtInfoMsg) {
        jaNoLog = true;
        const char* nome = tipo == QtWarningMsg ? "aviso" : tipo == QtCriticalMsg ? "erro" : "erro fatal";
        const QString categoria = contexto.category && qstrcmp(contexto.category, "default") != 0
                                      ? QStringLiteral(" [%1]").arg(QString::fromUtf8(contexto.category))
                                      : QString();
        LogLocal::escreve(QStringLiteral("estacao"),
                          QStringLiteral("Qt %1%2: %3").arg(QString::fromLatin1(nome), categoria, texto));
        jaNoLog = false;
    }
    if (QtMessageHandler h = handlerAnterior()) h(tipo, contexto, texto);
}
} // namespace

void LogLocal::instalaMensagensQt() {
    if (instalado().exchange(true)) return;
    handlerAnterior() = qInstallMessageHandler(copiaParaLog);
}

void LogLocal::removeMensagensQt() {
    if (!instalado().exchange(false)) return;
    qInstallMessageHandler(handlerAnterior());
    handlerAnterior() = nullptr;
}

void LogLocal::erroIgnorado(const char* passo, const QString& motivo) {
    escreve(QStringLiteral("estacao"),
            QStringLiteral("erro ignorado em %1: %2").arg(QString::fromUtf8(passo), motivo));
    jaNoLog = true;
    qWarning("%s: %s", passo, qUtf8Printable(motivo));
    jaNoLog = false;
}
