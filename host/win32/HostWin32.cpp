// A host as the plant's Windows client is: plain Win32, no Qt of its own. It loads the module
// with LoadLibrary, finds the exports with GetProcAddress, hands over the connection text in
// the system code page and calls the entry points in the client's order; the modeless screen
// runs under this program's own GetMessage/DispatchMessage loop. Then LibExit, FreeLibrary,
// and (with --cycles) the same again in the same process.
//
//   pcr_win32_host.exe --connection FILE [--module DLL] [--set-company N] [--modeless]
//                      [--quit-after-ms N] [--cycles N]
//
// FILE holds the connection text as the client passes it (NAME=VALUE lines, system code page).
// --quit-after-ms ends the modeless loop after N ms (default: when the station's window closes).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

using DBSyncXE_t = void (*)(void*, void*, const char*);
using SetEmpresa_t = void (*)(double);
using Ex_t = void (*)(void*, bool);
using LibExit_t = void (*)();

// An export by its plain C name (through void*: FARPROC is no function type of ours).
template <typename F> F exportacao(HMODULE lib, const char* nome) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, nome)));
}

std::string lerArquivo(const wchar_t* caminho) {
    HANDLE h = CreateFileW(caminho, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string texto;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        texto.append(buf, n);
    CloseHandle(h);
    return texto;
}

// The folder of this program, ending in a backslash.
std::wstring pastaDoPrograma() {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring p(buf, n);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

// True while this thread has a visible top-level window.
BOOL CALLBACK contarJanela(HWND w, LPARAM visiveis) {
    if (IsWindowVisible(w)) ++*reinterpret_cast<int*>(visiveis);
    return TRUE;
}
bool temJanelaVisivel() {
    int visiveis = 0;
    EnumThreadWindows(GetCurrentThreadId(), contarJanela, reinterpret_cast<LPARAM>(&visiveis));
    return visiveis > 0;
}

// The host's own message loop, until WM_QUIT, the time limit, or no window of ours is left.
void lacoDeMensagens(DWORD limiteMs) {
    const UINT_PTR fim = limiteMs ? SetTimer(nullptr, 0, limiteMs, nullptr) : 0;
    const UINT_PTR olhar = SetTimer(nullptr, 0, 500, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (m.hwnd == nullptr && m.message == WM_TIMER) {
            if (fim && m.wParam == fim) break;
            if (m.wParam == olhar && !temJanelaVisivel()) break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (fim) KillTimer(nullptr, fim);
    KillTimer(nullptr, olhar);
}

int uso() {
    std::fprintf(stderr, "usage: pcr_win32_host.exe --connection FILE [--module DLL] [--set-company N] "
                         "[--modeless] [--quit-after-ms N] [--cycles N]\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring modulo = pastaDoPrograma() + L"PontoControleRastreabilidade.dll";
    const wchar_t* conexao = nullptr;
    const wchar_t* empresa = nullptr;
    bool modal = true;
    DWORD limiteMs = 0;
    int ciclos = 1;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool temValor = i + 1 < argc;
        if (a == L"--connection" && temValor)
            conexao = argv[++i];
        else if (a == L"--module" && temValor)
            modulo = argv[++i];
        else if (a == L"--set-company" && temValor)
            empresa = argv[++i];
        else if (a == L"--modeless")
            modal = false;
        else if (a == L"--quit-after-ms" && temValor)
            limiteMs = DWORD(_wtoi(argv[++i]));
        else if (a == L"--cycles" && temValor)
            ciclos = _wtoi(argv[++i]);
        else
            return uso();
    }
    if (!conexao || ciclos < 1) return uso();
    const std::string texto = lerArquivo(conexao);
    if (texto.empty()) {
        std::fprintf(stderr, "no connection text in %ls\n", conexao);
        return 2;
    }

    int rc = 0;
    for (int ciclo = 1; ciclo <= ciclos && rc == 0; ++ciclo) {
        HMODULE lib = LoadLibraryW(modulo.c_str());
        if (!lib) {
            std::fprintf(stderr, "LoadLibrary %ls failed: error %lu\n", modulo.c_str(), GetLastError());
            return 2;
        }
        auto dbSync = exportacao<DBSyncXE_t>(lib, "DBSyncXE");
        auto setEmpresa = exportacao<SetEmpresa_t>(lib, "SetEmpresa");
        auto ex = exportacao<Ex_t>(lib, "Ex_F_PontoControleRastreabilidade1");
        auto libExit = exportacao<LibExit_t>(lib, "LibExit");
        if (!dbSync || !setEmpresa || !ex || !libExit) {
            std::fprintf(stderr, "the module lacks an entry point\n");
            FreeLibrary(lib);
            return 2;
        }
        std::printf("cycle %d: loaded %ls\n", ciclo, modulo.c_str());
        std::fflush(stdout);
        try {
            dbSync(nullptr, nullptr, texto.c_str());
            if (empresa) setEmpresa(_wtof(empresa));
            ex(nullptr, modal);
            if (!modal) lacoDeMensagens(limiteMs);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cycle %d: %s\n", ciclo, e.what());
            rc = 1;
        }
        try {
            libExit();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "LibExit: %s\n", e.what());
            rc = 1;
        }
        FreeLibrary(lib);
        std::printf("cycle %d: unloaded\n", ciclo);
        std::fflush(stdout);
    }
    return rc;
}
