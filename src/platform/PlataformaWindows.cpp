// Windows.
#include "platform/Plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <windows.h>

#include <mmsystem.h>

namespace {
QString erroWindows(DWORD e) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, e, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
    const QString t = n ? QString::fromWCharArray(buf, int(n)).trimmed() : QStringLiteral("erro %1").arg(e);
    if (buf) LocalFree(buf);
    return t;
}

// "COM3" or "\\.\COM3" as the device namespace path CreateFile takes (needed from COM10 on).
std::wstring caminhoDispositivo(const QString& nome) {
    QString n = QDir::toNativeSeparators(nome.trimmed());
    if (!n.startsWith(QLatin1String("\\\\"))) n = QStringLiteral("\\\\.\\") + n;
    return n.toStdWString();
}
} // namespace

namespace Plataforma {

QString arquivoDoBinario(const void* endereco) {
    HMODULE modulo = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(endereco), &modulo))
        return QString();
    std::wstring buf(32768, L'\0');
    const DWORD n = GetModuleFileNameW(modulo, buf.data(), DWORD(buf.size()));
    if (n == 0 || n >= buf.size()) return QString();
    return QDir::fromNativeSeparators(QString::fromWCharArray(buf.data(), int(n)));
}

void* carregarBiblioteca(const QString& caminho, QString& erro) {
    // The library's own folder is searched for what it needs (the Qt DLLs beside it).
    const std::wstring c = QDir::toNativeSeparators(QFileInfo(caminho).absoluteFilePath()).toStdWString();
    HMODULE lib = LoadLibraryExW(c.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) erro = erroWindows(GetLastError());
    return reinterpret_cast<void*>(lib);
}

void* funcaoDaBiblioteca(void* biblioteca, const char* nome) {
    return biblioteca ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(biblioteca), nome))
                      : nullptr;
}

void* funcaoClientePostgres(const char* nome) {
    HMODULE lib = GetModuleHandleW(L"libpq.dll");
    return lib ? reinterpret_cast<void*>(GetProcAddress(lib, nome)) : nullptr;
}

QString nomeComputador() {
    // The NetBIOS name, in the 16-character buffer it always fits.
    wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(buf, &n)) return QString();
    return QString::fromWCharArray(buf, int(n));
}

QString dispositivoSerial(const QString& nome) {
    return nome.trimmed();
}

bool portaSerialLivre(const QString& dispositivo) {
    if (dispositivo.trimmed().isEmpty()) return false;
    // Serial ports open exclusively: one that opens is there and nobody holds it.
    const std::wstring caminho = caminhoDispositivo(dispositivo);
    HANDLE h =
        CreateFileW(caminho.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

bool reservarPortaSerial(qintptr) {
    // Windows already gave the port to this program alone when it opened.
    return true;
}

QString pastaTemporariaReserva() {
    return QStringLiteral("C:/TEMP/VORTA/");
}

bool tocarSom(const QString& arquivo) {
    const std::wstring f = QDir::toNativeSeparators(arquivo).toStdWString();
    return PlaySoundW(f.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

QString motivoSemLeitura(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.exists() || f.open(QIODevice::ReadOnly)) return QString();
    const QString usuario = qEnvironmentVariable("USERNAME");
    const QString nativo = QDir::toNativeSeparators(QFileInfo(arquivo).absoluteFilePath());
    return QStringLiteral("o usuário %1 não pode ler o arquivo. Como administrador: dê a ele o direito de "
                          "leitura (Propriedades → Segurança), ou icacls \"%2\" /grant \"%1\":R")
        .arg(usuario, nativo);
}

} // namespace Plataforma
