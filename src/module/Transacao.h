#pragma once
#include "module/Database.h"
#include "module/Falhas.h"

// A transaction held by a scope: begun when made, committed by commit(), rolled back when the
// scope is left without it (an error on the way out, an early return). Routines that write
// several rows as one use it instead of pairing begin and rollback by hand.
class Transacao {
public:
    explicit Transacao(Database& db) : db(db) { db.beginTransaction(); }
    ~Transacao() {
        if (!aberta) return;
        // Leaving the scope must not raise; a rollback that fails is reported.
        try {
            if (db.inTransaction()) db.rollback();
        } catch (const std::exception& e) {
            ErroIgnorado("Transacao", e);
        }
    }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void commit() {
        db.commit();
        aberta = false;
    }

private:
    Database& db;
    bool aberta = true;
};
