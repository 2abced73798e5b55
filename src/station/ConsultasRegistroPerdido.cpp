/*
 * Keeps registrations that were lost as a JSON list on disk and puts one of them back into the
 * database on request. Reading and writing handle the whole list, so a change to one entry means
 * loading, editing and saving it all. Redoing a record works from its stored column values: in one
 * transaction it checks the record id, then the sequence, then the document, and only then inserts
 * the row and its anomaly history. A finding in those checks comes back as a result, while other
 * database errors leave as exceptions. The redo itself does not touch the JSON list.
 */
#include "station/ConsultasRegistroPerdido.h"

#include "module/Falhas.h"
#include "module/LogLocal.h"
#include "module/Transacao.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasComum.h"
#include "station/ConsultasLote.h"
#include "station/ConsultasReservaSequencia.h"
#include "station/RegrasLote.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace Consultas {

namespace {

// JSON has no date or integer type, so the value alone does not say what it was; nomeTipo stores
// the type beside it. Integers pass through double and are exact only up to 2^53.
QJsonValue valorJson(const ValorRegistro& v) {
    if (!v.valor) return QJsonValue::Null;
    if (v.tipo == QMetaType::fromType<QDate>()) return v.valor->toDate().toString(Qt::ISODate);
    if (v.tipo == QMetaType::fromType<QString>()) return v.valor->toString();
    if (v.tipo == QMetaType::fromType<qlonglong>()) return double(v.valor->toLongLong());
    return v.valor->toDouble();
}

// Inverse of valorJson and nomeTipo. An unknown or absent type name is read as double.
ValorRegistro valorDeJson(const QJsonObject& o) {
    ValorRegistro v;
    v.nome = o.value("nome").toString();
    const QString tipo = o.value("tipo").toString();
    v.tipo = tipo == QLatin1String("data")      ? QMetaType::fromType<QDate>()
             : tipo == QLatin1String("texto")   ? QMetaType::fromType<QString>()
             : tipo == QLatin1String("inteiro") ? QMetaType::fromType<qlonglong>()
                                                : QMetaType::fromType<double>();
    const QJsonValue j = o.value("valor");
    // The type is already set here, so a null value still comes back knowing its column type; for
    // example, tipo "data" with valor null gives a QDate type and no value.
    if (j.isNull() || j.isUndefined()) return v;
    if (v.tipo == QMetaType::fromType<QDate>())
        v.valor = QVariant(QDate::fromString(j.toString(), Qt::ISODate));
    else if (v.tipo == QMetaType::fromType<QString>())
        v.valor = QVariant(j.toString());
    else if (v.tipo == QMetaType::fromType<qlonglong>())
        v.valor = QVariant(qlonglong(j.toDouble()));
    else
        v.valor = QVariant(j.toDouble());
    return v;
}

// These names are the file format: valorDeJson compares against the same literals, so a change on
// one side alone turns dates, texts and integers into doubles when read back.
QString nomeTipo(const QMetaType& t) {
    if (t == QMetaType::fromType<QDate>()) return QStringLiteral("data");
    if (t == QMetaType::fromType<QString>()) return QStringLiteral("texto");
    if (t == QMetaType::fromType<qlonglong>()) return QStringLiteral("inteiro");
    return QStringLiteral("numero");
}

// The keys must match those in deJson, which does not report a missing key but takes the default
// for it. An absent idDIA is written as JSON null, not 0, so that it stays absent after a reload.
QJsonObject paraJson(const RegistroPerdido& r) {
    QJsonArray valores, historico;
    for (const ValorRegistro& v : r.valores)
        valores.append(QJsonObject{{"nome", v.nome}, {"tipo", nomeTipo(v.tipo)}, {"valor", valorJson(v)}});
    for (const Regras::LinhaHistorico& h : r.historico)
        historico.append(QJsonObject{{"resultado", h.resultado}, {"motivo", h.motivo}, {"ponto", h.ponto}});
    return QJsonObject{
        {"id_registro_abate", r.idRegistroAbate},
        {"id_lote_abate", r.idLoteAbate},
        {"sequencia_abate", r.sequenciaAbate},
        {"data_abate", r.dataAbate.toString(Qt::ISODate)},
        {"brinco", r.brinco},
        {"id_dia", r.idDIA ? QJsonValue(*r.idDIA) : QJsonValue(QJsonValue::Null)},
        {"lote", r.lote},
        {"valores", valores},
        {"historico", historico},
        {"incerta", r.incerta},
        {"codigo_empresa", r.codigoEmpresa},
        {"identificador", r.identificador},
        {"payload", r.payload},
        {"conflito", r.conflito},
    };
}

// Keys missing from the object give 0, false, an empty text or an invalid date.
RegistroPerdido deJson(const QJsonObject& o) {
    RegistroPerdido r;
    r.idRegistroAbate = o.value("id_registro_abate").toDouble();
    r.idLoteAbate = o.value("id_lote_abate").toDouble();
    r.sequenciaAbate = o.value("sequencia_abate").toDouble();
    r.dataAbate = QDate::fromString(o.value("data_abate").toString(), Qt::ISODate);
    r.brinco = o.value("brinco").toString();
    // Only a real number sets idDIA. Null leaves it unset, and RefazerRegistroPerdido then skips
    // the document check.
    if (o.value("id_dia").isDouble()) r.idDIA = o.value("id_dia").toDouble();
    r.lote = o.value("lote").toString();
    for (const QJsonValue& v : o.value("valores").toArray())
        r.valores.append(valorDeJson(v.toObject()));
    for (const QJsonValue& v : o.value("historico").toArray()) {
        const QJsonObject h = v.toObject();
        r.historico.append(
            {h.value("resultado").toString(), h.value("motivo").toString(), h.value("ponto").toString()});
    }
    r.incerta = o.value("incerta").toBool();
    r.codigoEmpresa = o.value("codigo_empresa").toInt();
    r.identificador = o.value("identificador").toString();
    r.payload = o.value("payload").toString();
    r.conflito = o.value("conflito").toString();
    return r;
}

} // namespace

QString ArquivoRegistrosPerdidos() {
    return QDir(LogLocal::pasta()).filePath(QStringLiteral("registros-perdidos.json"));
}

QList<RegistroPerdido> LeRegistrosPerdidos() {
    QFile f(ArquivoRegistrosPerdidos());
    // With no file there are no lost records, which is the state GravaRegistrosPerdidos leaves
    // after saving an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &erro);
    if (erro.error != QJsonParseError::NoError)
        // Never dropped: a file that cannot be read is somebody's to look at.
        throw AppError(QStringLiteral("Arquivo de registros perdidos ilegível: %1 (%2)")
                           .arg(ArquivoRegistrosPerdidos(), erro.errorString()));
    QList<RegistroPerdido> lista;
    for (const QJsonValue& v : doc.array())
        lista.append(deJson(v.toObject()));
    return lista;
}

// The list given replaces the stored one entirely; records left out of it are gone from the file.
void GravaRegistrosPerdidos(const QList<RegistroPerdido>& lista) {
    const QString nome = ArquivoRegistrosPerdidos();
    if (lista.isEmpty()) {
        // QFile::remove also fails when the file does not exist, so existence is tested first and
        // clearing an already empty list is no error.
        if (QFile::exists(nome) && !QFile::remove(nome))
            throw AppError(QStringLiteral("Não foi possível apagar %1").arg(nome));
        return;
    }
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(nome).absolutePath());
    QJsonArray a;
    for (const RegistroPerdido& r : lista)
        a.append(paraJson(r));
    // Replaced whole or not at all: a station that stops half-way keeps the previous list.
    QSaveFile f(nome);
    // The data goes to a temporary file, and only commit() puts it under the final name. A failure
    // in any of the three steps throws with the old file still in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(a).toJson()) < 0 || !f.commit())
        throw AppError(QStringLiteral("Não foi possível gravar %1: %2").arg(nome, f.errorString()));
}

// Conflito comes with a text for the operator in res.conflito. On success res is returned with the
// situacao it was created with.
ResultadoRefeito RefazerRegistroPerdido(const RegistroPerdido& r, const TParametros& par,
                                        const std::function<void()>& naTransacao) {
    Database& db = DBXConnection();
    // A transaction left open would keep the probe below from reconnecting, so it is rolled back
    // first; its pending work is lost.
    if (db.inTransaction()) db.rollback();
    {
        // Outside a transaction a dropped connection is made again here.
        Query q(db, QStringLiteral("SELECT 1 AS UM FROM DUAL"));
        q.exec();
    }
    ResultadoRefeito res;
    Transacao t(db);
    // Its own reservation, if no draw took it over meanwhile: the number is registered now. The
    // unique keys of the row stand for the rest (a station that drew the number meanwhile).
    RemoverReservaDoRegistro(r.idRegistroAbate);
    {
        // This must come before the sequence check: a record already stored would otherwise find
        // its own row there and be reported as a conflict with itself.
        Query q(db, QStringLiteral("SELECT COUNT(*) AS QTD FROM VORTA_PEC.REGISTRO_ABATE\n"
                                   " WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"));
        q.bind("ID_REGISTRO_ABATE", r.idRegistroAbate);
        q.exec();
        if (q.number("QTD") > 0) {
            res.situacao = SituacaoRefeito::JaGravado;
            return res;
        }
    }
    {
        // The service's key is (lot, sequence); in the date-wide numbering the sequence is the
        // company's of that date.
        const bool porLote = Regras::SequenciaPorLote(par);
        // With sequence 41 per lot, only a 41 in the same lot conflicts; in the date-wide
        // numbering, a 41 in any lot of that date does, limited to the company unless
        // EmpresaSequencia gives 0.
        Query q(db, porLote
                        ? QStringLiteral("SELECT NUMERO_BRINCO FROM VORTA_PEC.REGISTRO_ABATE\n"
                                         " WHERE ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
                                         "   AND SEQUENCIA_ABATE = :SEQUENCIA_ABATE")
                        : QStringLiteral("SELECT NUMERO_BRINCO FROM VORTA_PEC.REGISTRO_ABATE\n"
                                         " WHERE DATA_ABATE = :DATA_ABATE\n"
                                         "   AND SEQUENCIA_ABATE = :SEQUENCIA_ABATE\n"
                                         "   AND (CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)"));
        if (porLote) {
            q.bind("ID_LOTE_ABATE", r.idLoteAbate);
        } else {
            bindData(q, "DATA_ABATE", r.dataAbate);
            q.bind("CODIGO_EMPRESA", Regras::EmpresaSequencia(par));
        }
        q.bind("SEQUENCIA_ABATE", r.sequenciaAbate);
        q.exec();
        if (!q.isEmpty()) {
            res.situacao = SituacaoRefeito::Conflito;
            res.conflito = QStringLiteral("sequência %1 registrada para o brinco %2")
                               .arg(Regras::TextoSequencia(r.sequenciaAbate), q.text("NUMERO_BRINCO"));
            return res;
        }
    }
    // The same document may have been registered that day under another sequence, which the check
    // above cannot see.
    if (r.idDIA)
        if (const Nullable<RegistroExistente> e = Q_RepeticaoDocumento(r.dataAbate, *r.idDIA)) {
            res.situacao = SituacaoRefeito::Conflito;
            res.conflito =
                QStringLiteral("brinco %1 já registrado na sequência %2").arg(r.brinco, e->sequenciaAbate);
            return res;
        }
    try {
        Q_InsereRegistro(r.valores);
    } catch (const DbError& e) {
        // A unique key can still be hit after the checks, when another station inserts in between.
        // That becomes a conflict carrying the database's message; any other error goes on to the
        // caller.
        if (!e.uniqueViolation()) throw;
        res.situacao = SituacaoRefeito::Conflito;
        res.conflito = e.message();
        return res;
    }
    for (const Regras::LinhaHistorico& h : r.historico)
        GravarHistoricoAnomalia(r.idRegistroAbate, h.resultado, h.motivo, h.ponto);
    // The caller's extra work runs before the commit, so an exception thrown from it keeps the
    // commit from being reached.
    if (naTransacao) naTransacao();
    t.commit();
    return res;
}

} // namespace Consultas
