#pragma once
#include "module/Database.h"
#include "module/Falhas.h"

// On PostgreSQL a failed statement spoils the whole open transaction: a
// statement whose failure the caller tolerates (a log row, an optional
// setting) runs under a savepoint, rolled back to unless released.
class TPontoSalvamento {
public:
    explicit TPontoSalvamento(Database& db)
        : db(db), ativo(db.dialect() == SqlDialectKind::PostgreSQL && db.inTransaction()) {
        if (ativo) Query(db, QStringLiteral("SAVEPOINT PCR_PONTO_ECOTRACE")).exec();
    }
    void libera() {
        if (ativo) Query(db, QStringLiteral("RELEASE SAVEPOINT PCR_PONTO_ECOTRACE")).exec();
        ativo = false;
    }
    ~TPontoSalvamento() {
        if (!ativo) return;
        try {
            Query(db, QStringLiteral("ROLLBACK TO SAVEPOINT PCR_PONTO_ECOTRACE")).exec();
        } catch (const std::exception& e) {
            // The caller's own failure is already on its way; this one is only reported.
            ErroIgnorado("TPontoSalvamento", e);
        }
    }
    TPontoSalvamento(const TPontoSalvamento&) = delete;
    TPontoSalvamento& operator=(const TPontoSalvamento&) = delete;

private:
    Database& db;
    bool ativo;
};
