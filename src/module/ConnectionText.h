#pragma once
#include <QString>

// The four values of the host's connection text (lines NAME=VALUE).
struct ConnectionText {
    QString serverName, userName, password, defaultCompany;
    bool hasDefaultCompany = false;

    // Names match without regard to case; the first matching line wins; the
    // value is everything after the first "=", untrimmed; blanks around the
    // name or the "=" prevent a match.
    static ConnectionText parse(const QString& text);
    // Value of one name, or an empty text when absent.
    static QString valueOf(const QString& text, const QString& name, bool* found = nullptr);
};
