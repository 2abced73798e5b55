#pragma once
#include "module/Database.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The run's throw-away cluster, as the start script described it.
struct TestCluster {
    QString host, superUser, superPassword, appUser, appPassword;
    int port = 0;
    static const TestCluster& get(); // fails the test when the cluster is not running
    // The demo plant's template for the server's current day: plant_demo while the day it was
    // loaded lasts, afterwards one loaded for the new day (once per day, whichever test asks first).
    static QString demoTemplate();
    // Waits out the last minute of the server's day, so that no test straddles midnight.
    static void waitPastMidnightIfClose();
};

// A database of its own for one test, copied from a template; dropped at the end.
class FreshDatabase {
public:
    explicit FreshDatabase(bool withDemoPlant = true);
    // A copy of the given template database of the cluster.
    explicit FreshDatabase(const QString& templateDatabase);
    ~FreshDatabase();
    QString name() const { return dbName; }
    // "//host:port/name", as the host would pass it.
    QString serverName() const;
    // A connection text for the application login.
    QString connectionText(const QString& defaultCompany = QStringLiteral("1")) const;
    // Runs SQL as the superuser on this database (fixture rows, checks).
    void admin(const QString& sql) const;
    // First column of the first row of an admin query, or a null QVariant.
    QVariant adminValue(const QString& sql) const;
    // Ends every other session on this database (to test reconnection).
    void killSessions() const;

private:
    QString dbName;
};

// Base fixture: a fresh database, a settings file and an open session object
// (Global_Library) connected as the application login, company 1.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual bool withDemoPlant() const { return true; }
    // The template each test's database is copied from (plant_demo or plant_empty by default).
    virtual QString templateDatabase() const;
    virtual QString defaultCompany() const { return QStringLiteral("1"); }
    Database& db();
    // The server's current date: the day the demo plant's relative dates start from.
    QDate today() const;
    std::unique_ptr<FreshDatabase> fresh;
    QTemporaryDir tmp;
    QString settingsFile;
};

// Writes a module settings file for the test cluster into folder; returns its path.
QString writeTestSettings(const QString& folder, const QString& extra = QString());
