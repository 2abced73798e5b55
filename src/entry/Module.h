#pragma once
#include <QDateTime>
#include <QString>

class TF_PontoControleRastreabilidade1;

// Load, entry points and unload of the module, as the host drives them.
namespace Module {
void load();              // library attach
void ensureApplication(); // the widget application the module's screens need
void DBSyncXE(const QByteArray& connectionText);
// DBSyncXE without the settings check (the configuration report runs that itself).
void conectar(const QByteArray& connectionText);
void SetEmpresa(double codigo_empresa);
void Ex_F_PontoControleRastreabilidade1(bool modal);
void LibExit();

// The most recently created station screen.
TF_PontoControleRastreabilidade1* station();
// The modal path shows the screen only when the clocks are at most three hours apart.
bool clocksAgree(const QDateTime& server, const QDateTime& local);
inline const QString ClockMessage =
    QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
} // namespace Module
