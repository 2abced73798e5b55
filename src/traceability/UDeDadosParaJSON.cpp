#include "traceability/UDeDadosParaJSON.h"

#include "module/Errors.h"
#include "traceability/UJSON.h"

#include <QDateTime>
#include <cmath>

TListaCampos::~TListaCampos() {
    for (auto* m : itens)
        delete m;
}

void TListaCampos::Add(const QString& coluna, const QString& membro, TJSONTipoCampo tipo) {
    textos << coluna;
    itens.push_back(new TDeDadosParaJSON(coluna, membro, tipo));
}

int TListaCampos::IndexOf(const QString& nome) const {
    for (int i = 0; i < textos.size(); ++i)
        if (textos[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace {

bool colunaInteira(QMetaType t) {
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QDateTime dataDoTexto(const QString& t) {
    const QString s = t.trimmed();
    for (const char* f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy", "yyyy-MM-ddThh:mm:ss.zzz",
                          "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    throw AppError(QStringLiteral("'%1' não é uma data válida").arg(t));
}

// The column as text, the way the dataset shows it.
QString textoDoCampo(const QVariant& v) {
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        if (d.time() == QTime(0, 0)) return d.date().toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default:
        return v.toString();
    }
}

qint64 inteiroDoCampo(const QVariant& v) {
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return qint64(std::llround(v.toDouble()));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        const qint64 r = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw AppError(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
        return r;
    }
    default: {
        if (colunaInteira(v.metaType())) return v.toLongLong();
        throw AppError(QStringLiteral("'%1' não é um valor inteiro válido").arg(textoDoCampo(v)));
    }
    }
}

double flutuanteDoCampo(const QVariant& v) {
    if (v.isNull()) return 0.0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || colunaInteira(v.metaType()))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok) return d;
    }
    throw AppError(QStringLiteral("'%1' não é um valor numérico válido").arg(textoDoCampo(v)));
}

bool booleanoDoCampo(const QVariant& v) {
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (colunaInteira(v.metaType())) return v.toLongLong() != 0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        if (s == "TRUE" || s == "T" || s == "1") return true;
        if (s == "FALSE" || s == "F" || s == "0") return false;
    }
    throw AppError(QStringLiteral("'%1' não é um valor lógico válido").arg(textoDoCampo(v)));
}

QDateTime dataDoCampo(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    return dataDoTexto(v.toString());
}

void adicionaPadrao(TJSONValor& obj, const TDeDadosParaJSON* m) {
    switch (m->TipoDoCampoJSON()) {
    case tpString:
        obj.adiciona(m->NomeColunaAPI(), TJSONValor::texto(QString()));
        break;
    case tpNumeric:
    case tpInteger:
        obj.adiciona(m->NomeColunaAPI(), TJSONValor::inteiro(0));
        break;
    case tpBoolean:
        obj.adiciona(m->NomeColunaAPI(), TJSONValor::booleano(false));
        break;
    case tpDate:
    case tpDateTime:
        obj.adiciona(m->NomeColunaAPI(), TJSONValor::nulo());
        break;
    case tpMoney:
        break;
    }
}

void adicionaDoCampo(TJSONValor& obj, const TDeDadosParaJSON* m, const QVariant& v, QMetaType tipoColuna) {
    const QString& nome = m->NomeColunaAPI();
    switch (m->TipoDoCampoJSON()) {
    case tpString:
        obj.adiciona(nome, TJSONValor::texto(textoDoCampo(v)));
        break;
    case tpNumeric:
        if (colunaInteira(tipoColuna))
            obj.adiciona(nome, TJSONValor::inteiro(inteiroDoCampo(v)));
        else
            obj.adiciona(nome, TJSONValor::flutuante(flutuanteDoCampo(v)));
        break;
    case tpInteger:
        obj.adiciona(nome, TJSONValor::inteiro(inteiroDoCampo(v)));
        break;
    case tpBoolean:
        obj.adiciona(nome, TJSONValor::booleano(booleanoDoCampo(v)));
        break;
    case tpDate:
    case tpDateTime: {
        if (textoDoCampo(v).trimmed().isEmpty()) {
            obj.adiciona(nome, TJSONValor::nulo());
            break;
        }
        const QDateTime d = dataDoCampo(v);
        obj.adiciona(nome, TJSONValor::texto(m->TipoDoCampoJSON() == tpDate
                                                 ? d.toString(QStringLiteral("yyyy-MM-dd"))
                                                 : d.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))));
        break;
    }
    case tpMoney:
        break;
    }
}

const TListaCampos& listaValida(const TListaCampos* l) {
    if (!l) throw AppError(QStringLiteral("Lista de campos JSON não criada."));
    return *l;
}

// Steps shared by both builders. With porNome, a column found takes the first
// mapping whose text names it (the list may hold repeated texts).
TJSONValor objetoDaLinha(TDataSet& ds, const TListaCampos& lista, bool porNome) {
    TJSONValor obj = TJSONValor::objeto();
    for (int i = 0; i < lista.Count(); ++i) {
        const TDeDadosParaJSON* m = lista.Objects(i);
        const int idx = ds.FieldIndex(m->NomeColunaDataSet());
        if (idx < 0) {
            adicionaPadrao(obj, m);
            continue;
        }
        if (porNome) {
            const int j = lista.IndexOf(m->NomeColunaDataSet());
            if (j >= 0) m = lista.Objects(j);
        }
        adicionaDoCampo(obj, m, ds.Value(idx), ds.FieldType(idx));
    }
    return obj;
}

} // namespace

QString GeraJSONRegistro(TDataSet* ADataSet, const TListaCampos* ALista, const QString& ANotasFiscais,
                         bool AAdicionaNotas) {
    if (!ADataSet) return QString();
    TJSONValor obj = objetoDaLinha(*ADataSet, listaValida(ALista), false);
    if (AAdicionaNotas) {
        TJSONValor notas = LeJSON(ANotasFiscais);
        if (notas.tipo() != TJSONValor::Lista)
            throw AppError(QStringLiteral("Notas fiscais não formam uma lista JSON."));
        obj.adiciona(QStringLiteral("notas_fiscais"), std::move(notas));
    }
    return obj.escreve();
}

QString GeraJSONLista(TDataSet* ADataSet, const TListaCampos* ALista) {
    if (!ADataSet) return QString();
    const TListaCampos& lista = listaValida(ALista);
    TJSONValor arr = TJSONValor::lista();
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next())
        arr.anexa(objetoDaLinha(*ADataSet, lista, true));
    return arr.escreve();
}

// ---------------------------------------------------------------------------

QString TFMXUtils::StringToHex(const QString& s) {
    QString r;
    for (QChar c : s)
        r += QString::number(c.unicode(), 16).toUpper().rightJustified(2, '0');
    return r;
}

QString TFMXUtils::HexToString(const QString& H) {
    QString r;
    for (int i = 0; i + 1 < H.size(); i += 2) {
        bool ok = false;
        const QString par = H.mid(i, 2);
        const uint code = par.toUInt(&ok, 16);
        if (!ok || par.startsWith('+') || par.startsWith('-'))
            throw AppError(QStringLiteral("'$%1' não é um valor inteiro válido").arg(par));
        r += QChar(char16_t(code));
    }
    return r.mid(1, 100);
}

QString TFMXUtils::ReplaceHexToString(const QString& H) {
    QString r = H;
    // Each round turns at least two characters into at most one, so it ends.
    for (int p = r.indexOf(QLatin1String("\\u")); p >= 0; p = r.indexOf(QLatin1String("\\u"))) {
        const QString seis = r.mid(p, 6);
        const QString quatro = r.mid(p + 2, 4);
        r.replace(seis, HexToString(quatro));
    }
    return r;
}

QString TFMXUtils::ReplaceCommaText(const QString& ALista) {
    QString r = ALista;
    r.remove('"');
    return r;
}

QString TFMXUtils::RemoveAcento(const QString& AInputString) {
    // Same outcome as a round trip through the 7-bit US-ASCII code page: a
    // letter keeps its base, anything without an ASCII form becomes "?".
    QString r;
    r.reserve(AInputString.size());
    for (int i = 0; i < AInputString.size(); ++i) {
        const QChar c = AInputString[i];
        if (c.unicode() < 128) {
            r += c;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < AInputString.size() && AInputString[i + 1].isLowSurrogate()) ++i;
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        r += (!d.isEmpty() && d[0].unicode() < 128 && d.size() > 1) ? d[0] : QChar('?');
    }
    return r;
}
