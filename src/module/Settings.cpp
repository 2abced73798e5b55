#include "module/Settings.h"

#include "module/Database.h"
#include "module/Errors.h"
#include "module/SettingsPath.h"
#include "platform/Plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <memory>
#include <mutex>

namespace {
// Readers on other threads (the service sender, the local log) share the file.
std::recursive_mutex& guard() {
    static std::recursive_mutex m;
    return m;
}
std::unique_ptr<QSettings>& store() {
    static std::unique_ptr<QSettings> s;
    return s;
}
QString& overridePath() {
    static QString p;
    return p;
}
// Folder of the binary that holds this code (the module, or a test program).
QString moduleFolder() {
    const QString arquivo = Plataforma::arquivoDoBinario(reinterpret_cast<const void*>(&moduleFolder));
    return arquivo.isEmpty() ? QStringLiteral(".") : QFileInfo(arquivo).absolutePath();
}

// Printer port names map to targets under printer/<port name>: any name is a
// key there, so only near-misses of the fixed printer keys are called misspelt.
const QString OpenGroup = QStringLiteral("printer/");

int distance(const QString& a, const QString& b) {
    std::vector<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// The known key nearest to a misspelt one, when it is near enough to be meant.
QString nearest(const QString& key) {
    QString best;
    int bestD = 4;
    for (const Settings::Key& k : Settings::knownKeys()) {
        const QString name = QLatin1String(k.name);
        const int d = distance(key.toLower(), name);
        if (d < bestD) bestD = d, best = name;
    }
    return best;
}

// Lines that are neither blank, a comment, a [section] nor a key=value. Only
// line numbers are named: a broken line may hold a password.
QList<int> brokenLines(const QByteArray& bytes) {
    QList<int> out;
    int n = 0;
    for (const QByteArray& raw : bytes.split('\n')) {
        ++n;
        const QByteArray l = raw.trimmed();
        if (l.isEmpty() || l.startsWith(';') || l.startsWith('#')) continue;
        if (l.startsWith('[') && l.endsWith(']') && l.size() > 2) continue;
        const int eq = l.indexOf('=');
        if (eq > 0 && !l.left(eq).trimmed().isEmpty() && !l.contains('\0')) continue;
        out << n;
    }
    return out;
}

// Why the bytes are not an INI text file (empty when they are): a settings file saved as
// UTF-16, or something else copied over it. Tabs, line ends, form feeds and the DOS end-of-file
// mark pass; any other control byte does not (it would reach the terminal in whatever is shown
// of the file). Bytes above 127 pass (UTF-8 or the code page). Only line numbers are named.
QString naoTexto(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("o arquivo está em UTF-16 (\"Unicode\"): salve-o como texto UTF-8");
    QStringList linhas;
    int linha = 1, primeiro = -1;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1a) || u == 0x7f) {
            if (primeiro < 0) primeiro = u;
            const QString n = QString::number(linha);
            if (linhas.isEmpty() || linhas.last() != n) linhas << n;
        }
        if (u == '\n') ++linha;
    }
    if (linhas.isEmpty()) return QString();
    if (linhas.size() > 10) linhas = linhas.mid(0, 10) << QStringLiteral("…");
    return QStringLiteral("o arquivo não é texto (byte de controle 0x%1 na(s) linha(s) %2): um arquivo INI "
                          "só tem texto; substitua-o pelo arquivo de configuração")
        .arg(primeiro, 2, 16, QLatin1Char('0'))
        .arg(linhas.join(QStringLiteral(", ")));
}

bool positiveNumber(const QString& v) {
    bool ok = false;
    return v.trimmed().toLongLong(&ok) > 0 && ok;
}
} // namespace

const QList<Settings::Key>& Settings::knownKeys() {
    static const QList<Key> keys = {
        {"database/driver", true, false, "QPSQL (PostgreSQL) ou QOCI (Oracle)"},
        {"database/role_password", true, true, "senha do papel da aplicação VORTA_USER"},
        {"database/offline_user", false, false, "usuário da segunda conexão no modo offline"},
        {"database/offline_password", false, true, "senha da segunda conexão no modo offline"},
        {"notice/error_sound", false, false, "arquivo de som dos avisos de erro"},
        {"printer/system_printer_pdf", false, false, "impressora padrão gravada em PDF (arquivo ou pasta/)"},
        {"printer/system_printer_raw", false, false,
         "grava ao lado de cada PDF os bytes do trabalho e a pré-visualização (true/false)"},
        {"printer/cups_server", false, false, "servidor CUPS das filas de impressão"},
        {"printer/status_check", false, false, "consulta o estado da impressora antes de imprimir"},
        {"printer/status_timeout_ms", false, false, "prazo da resposta de estado da impressora (ms)"},
        {"printer/connect_timeout_ms", false, false, "prazo da conexão com impressora de rede (ms)"},
        {"printer/write_timeout_ms", false, false, "prazo de envio de dados à impressora (ms)"},
        {"ImpressoraSerial/BaudRate", false, false, "impressora serial: velocidade"},
        {"ImpressoraSerial/DataBits", false, false, "impressora serial: bits de dados"},
        {"ImpressoraSerial/StopBits", false, false, "impressora serial: bits de parada (1, 1.5, 2)"},
        {"ImpressoraSerial/Parity", false, false,
         "impressora serial: paridade (None, Odd, Even, Mark, Space)"},
        {"ImpressoraSerial/FlowControl", false, false, "impressora serial: controle de fluxo"},
        {"ecotrace/ca_file", false, false,
         "certificados da autoridade do serviço de rastreabilidade (HTTPS)"},
        {"ecotrace/prazo_tentativa_ms", false, false, "prazo de uma tentativa de chamada ao serviço (ms)"},
        {"ecotrace/espera_minima_ms", false, false, "contingência: espera mínima depois de uma falha (ms)"},
        {"ecotrace/espera_maxima_ms", false, false, "contingência: espera máxima depois de falhas (ms)"},
        {"ecotrace/intervalo_envio_ms", false, false,
         "contingência: intervalo entre buscas de pendências (ms)"},
        {"ecotrace/prazo_envio_ms", false, false, "contingência: prazo de um envio de pendência (ms)"},
        {"ecotrace/maximo_sem_resposta", false, false,
         "contingência: envios sem resposta até a pendência esperar conferência ('V')"},
        {"log/folder", false, false, "pasta do log local"},
        {"log/max_kb", false, false, "tamanho de cada arquivo do log local (KB)"},
        {"log/files", false, false, "quantos arquivos do log local guardar"},
        {"resumo/pasta_pdf", false, false, "pasta dos PDFs do resumo de lote e turno (Alt+L, tecla P)"},
        {"host/server", false, false, "SERVER NAME que o programa pcr_host passa ao módulo"},
        {"host/user", false, false, "USER NAME que o programa pcr_host passa ao módulo"},
        {"host/password", false, true, "PASSWORD que o programa pcr_host passa ao módulo"},
        {"host/company", false, false, "DEFAULT COMPANY que o programa pcr_host passa ao módulo"},
    };
    return keys;
}

QString Settings::path() {
    if (!overridePath().isEmpty()) return overridePath();
    return SettingsPath::find(moduleFolder());
}

void Settings::load() {
    const QString p = path();
    QFileInfo fi(p);
    // A folder on the way that the user cannot enter hides the file: that is a permission matter.
    if (const QString motivo = Plataforma::motivoSemLeitura(p); !motivo.isEmpty())
        throw AppError(
            QStringLiteral("Arquivo de configuração sem permissão de leitura: %1: %2").arg(p, motivo));
    if (!fi.exists() || !fi.isFile()) {
        const QStringList tried =
            overridePath().isEmpty() ? SettingsPath::candidates(moduleFolder()) : QStringList{p};
        throw AppError(QStringLiteral("Arquivo de configuração do módulo não encontrado: %1 "
                                      "(defina PCR_SETTINGS com o caminho do arquivo)")
                           .arg(tried.join(QStringLiteral(", "))));
    }
    if (!fi.isReadable())
        throw AppError(QStringLiteral("Arquivo de configuração sem permissão de leitura: %1").arg(p));
    // A malformed file still loads: check() names its broken lines, and
    // requireValid() stops the start on them.
    auto s = std::make_unique<QSettings>(p, QSettings::IniFormat);
    std::lock_guard<std::recursive_mutex> lock(guard());
    store() = std::move(s);
    for (const Key& k : knownKeys())
        if (k.secret) Secrets::add(store()->value(QLatin1String(k.name)).toString());
}

bool Settings::loaded() {
    std::lock_guard<std::recursive_mutex> lock(guard());
    return store() != nullptr;
}

QVariant Settings::value(const QString& key, const QVariant& def) {
    std::lock_guard<std::recursive_mutex> lock(guard());
    if (!store()) return def;
    return store()->value(key, def);
}

QString Settings::text(const QString& key, const QString& def) {
    return value(key, def).toString();
}

QStringList Settings::keys(const QString& group) {
    if (!store()) return {};
    store()->beginGroup(group);
    QStringList k = store()->childKeys();
    store()->endGroup();
    return k;
}

void Settings::useFile(const QString& p) {
    overridePath() = p;
    {
        std::lock_guard<std::recursive_mutex> lock(guard());
        store().reset();
    }
    if (!p.isEmpty()) load();
}

QList<Settings::Finding> Settings::check() {
    std::lock_guard<std::recursive_mutex> lock(guard());
    QList<Finding> out;
    auto error = [&](const QString& t) { out << Finding{true, t}; };
    auto warning = [&](const QString& t) { out << Finding{false, t}; };
    if (!store()) {
        error(QStringLiteral("arquivo de configuração não carregado"));
        return out;
    }
    QFile f(store()->fileName());
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        if (const QString motivo = naoTexto(bytes); !motivo.isEmpty()) {
            // Whatever QSettings made of it (keys, values) would only put its bytes on the screen.
            error(motivo);
            return out;
        }
        const QList<int> broken = brokenLines(bytes);
        if (!broken.isEmpty()) {
            QStringList n;
            for (int i : broken)
                n << QString::number(i);
            error(QStringLiteral("linha(s) %1 não são [seção] nem chave=valor")
                      .arg(n.join(QStringLiteral(", "))));
        } else if (store()->status() != QSettings::NoError) {
            error(QStringLiteral("o arquivo não está no formato INI"));
        }
    }

    bool holdsSecret = false;
    for (const QString& key : store()->allKeys()) {
        const Key* known = nullptr;
        for (const Key& k : knownKeys())
            if (key == QLatin1String(k.name)) known = &k;
        if (known) {
            holdsSecret |= known->secret && !store()->value(key).toString().isEmpty();
            continue;
        }
        const QString near = nearest(key);
        if (key.startsWith(OpenGroup) && (near.isEmpty() || !near.startsWith(OpenGroup))) continue;
        error(near.isEmpty() ? QStringLiteral("chave desconhecida \"%1\"").arg(key)
                             : QStringLiteral("chave desconhecida \"%1\" (seria \"%2\"?)").arg(key, near));
    }
    for (const Key& k : knownKeys())
        if (k.required && store()->value(QLatin1String(k.name)).toString().isEmpty())
            error(QStringLiteral("falta a chave obrigatória \"%1\" (%2)")
                      .arg(QLatin1String(k.name), QString::fromUtf8(k.meaning)));

    const QString drv = store()->value(QStringLiteral("database/driver")).toString();
    if (!drv.isEmpty()) {
        if (drv != QLatin1String("QPSQL") && drv != QLatin1String("QOCI"))
            error(QStringLiteral("database/driver \"%1\" não é QPSQL nem QOCI").arg(drv));
        else if (!QSqlDatabase::isDriverAvailable(drv))
            error(QStringLiteral("o driver %1 não está instalado neste computador").arg(drv));
    }
    for (QChar c : store()->value(QStringLiteral("database/role_password")).toString())
        if (c == '"' || c.category() == QChar::Other_Control) {
            error(QStringLiteral("database/role_password contém caracteres não permitidos (aspas duplas ou "
                                 "de controle)"));
            break;
        }
    const QString company = store()->value(QStringLiteral("host/company")).toString();
    if (!company.isEmpty()) {
        bool ok = false;
        company.toDouble(&ok);
        if (!ok) error(QStringLiteral("host/company \"%1\" não é um número").arg(company));
    }
    for (const char* k :
         {"log/max_kb", "log/files", "ecotrace/prazo_tentativa_ms", "ecotrace/espera_minima_ms",
          "ecotrace/espera_maxima_ms", "ecotrace/intervalo_envio_ms", "ecotrace/prazo_envio_ms",
          "ecotrace/maximo_sem_resposta", "printer/status_timeout_ms", "printer/connect_timeout_ms",
          "printer/write_timeout_ms"}) {
        const QString v = store()->value(QLatin1String(k)).toString();
        if (!v.isEmpty() && !positiveNumber(v))
            error(QStringLiteral("%1 \"%2\" não é um número inteiro positivo").arg(QLatin1String(k), v));
    }
    const QString ca = store()->value(QStringLiteral("ecotrace/ca_file")).toString();
    if (!ca.isEmpty() && !QFileInfo(ca).isReadable())
        error(QStringLiteral("ecotrace/ca_file: arquivo não encontrado ou sem leitura: %1").arg(ca));
    const QString sound = store()->value(QStringLiteral("notice/error_sound")).toString();
    if (!sound.isEmpty() && !QFileInfo(sound).isReadable())
        warning(QStringLiteral("notice/error_sound: arquivo não encontrado (os avisos usam o bipe): %1")
                    .arg(sound));
    const QString pdf = store()->value(QStringLiteral("printer/system_printer_pdf")).toString();
    if (!pdf.isEmpty()) {
        const QString folder = pdf.endsWith('/') ? pdf : QFileInfo(pdf).absolutePath();
        const QFileInfo fi(folder);
        if (!fi.isDir() || !fi.isWritable())
            warning(QStringLiteral("printer/system_printer_pdf: pasta inexistente ou sem gravação: %1")
                        .arg(folder));
    }
    // POSIX permission bits only: Windows protects the file by its folder's access list, which
    // Qt does not read (it reports every file as readable by all).
#ifndef Q_OS_WIN
    if (holdsSecret && (f.permissions() & QFileDevice::ReadOther))
        warning(QStringLiteral("o arquivo contém senhas e todos os usuários podem lê-lo (use chmod 640)"));
#else
    Q_UNUSED(holdsSecret);
#endif
    return out;
}

bool Settings::isText() {
    std::lock_guard<std::recursive_mutex> lock(guard());
    if (!store()) return true;
    QFile f(store()->fileName());
    return !f.open(QIODevice::ReadOnly) || naoTexto(f.readAll()).isEmpty();
}

void Settings::requireValid() {
    QStringList errors;
    for (const Finding& f : check())
        if (f.error) errors << QStringLiteral("- ") + f.text;
    if (errors.isEmpty()) return;
    throw AppError(
        QStringLiteral("Arquivo de configuração %1 com problemas:\n%2").arg(path(), errors.join('\n')));
}
