#include "module/ConnectionText.h"
#include "NomeDoCaso.h"

#include <gtest/gtest.h>

struct CtCase {
    const char* text;
    const char* server;
    const char* user;
    const char* password;
    const char* company;
    bool hasCompany;
};

class ConnectionTextCases : public ::testing::TestWithParam<CtCase> {};

TEST_P(ConnectionTextCases, ReadsTheFourNames) {
    const CtCase& c = GetParam();
    const ConnectionText ct = ConnectionText::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(ct.serverName, QString::fromUtf8(c.server));
    EXPECT_EQ(ct.userName, QString::fromUtf8(c.user));
    EXPECT_EQ(ct.password, QString::fromUtf8(c.password));
    EXPECT_EQ(ct.defaultCompany, QString::fromUtf8(c.company));
    EXPECT_EQ(ct.hasDefaultCompany, c.hasCompany);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ConnectionTextCases,
    ::testing::Values(
        CtCase{"SERVER NAME=//h:1/db\r\nUSER NAME=u\r\nPASSWORD=p\r\nDEFAULT COMPANY=3", "//h:1/db", "u", "p",
               "3", true},
        // lower-case names match; LF-only and CR-only breaks split lines
        CtCase{"server name=s\nuser name=u\rpassword=p\ndefault company=2\n", "s", "u", "p", "2", true},
        // first line wins, value is not trimmed and keeps further "="
        CtCase{"PASSWORD= a=b \r\nPASSWORD=second", "", "", " a=b ", "", false},
        // blanks around the name or the "=" prevent a match
        CtCase{"SERVER NAME =x\r\n USER NAME=y\r\nPASSWORD =z", "", "", "", "", false},
        // garbage lines are ignored; an empty company counts as absent
        CtCase{"\x01\x02garbage\r\n=\r\n==\r\nno equals here\r\nDEFAULT COMPANY=\r\nUSER NAME=ok", "", "ok",
               "", "", false},
        CtCase{"", "", "", "", "", false}),
    NomeDoCaso(&CtCase::text));
