/*
 * Turns dataset rows into JSON text and holds a few stateless text conversions. The two GeraJSON
 * functions have objetoDaLinha walk the mapping list for a row: a column the dataset lacks gets a
 * default from adicionaPadrao, and one it has goes through adicionaDoCampo, which picks a
 * converter by the mapping's JSON type. The converters turn null into a neutral value and throw
 * AppError on content they can't read, so one bad cell stops the whole text from being produced.
 */
#include "traceability/UDeDadosParaJSON.h"

#include "module/Errors.h"
#include "traceability/UJSON.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

// The list owns the mappings that Add allocates, so pointers obtained from Objects die with it.
TListaCampos::~TListaCampos() {
    for (auto* m : itens)
        delete m;
}

// Both containers grow together: position i in textos and in itens is the same mapping, which is
// why an index from IndexOf can be passed to Objects. Repeated column names are accepted and keep
// their own entries.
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

// Decides whether a numeric value is written as a JSON integer or a floating number, and which
// values the converters below may read with toLongLong. Types not listed, such as bool and double,
// count as non-integer.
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

// Tries each layout in turn and takes the first that fits the whole trimmed text. "05/03/2024
// 10:15" fails the layout with seconds, fits the second one and gives 5 March, as slashed dates
// are read day first. A layout without a time gives midnight. Text that fits none, empty text
// included, throws.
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
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as "0.3". The
        // 'g' format changes to exponent notation for large values, so 1e15 becomes "1e+15".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        // A time of exactly midnight is left out, so a date-time column holding 05/03/2024
        // 00:00:00 reads the same as a plain date.
        if (d.time() == QTime(0, 0)) return d.date().toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default:
        return v.toString();
    }
}

// Null counts as 0. Text must be a whole number once trimmed: " 42 " gives 42, while "4.2" and an
// empty non-null string throw.
qint64 inteiroDoCampo(const QVariant& v) {
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Rounds to the nearest integer with halves going away from zero: 2.5 gives 3 and -2.5
        // gives -3.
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
        // Integer types share this branch through colunaInteira; what remains, such as dates, is
        // rejected with its displayed text in the message.
        if (colunaInteira(v.metaType())) return v.toLongLong();
        throw AppError(QStringLiteral("'%1' não é um valor inteiro válido").arg(textoDoCampo(v)));
    }
    }
}

// Null counts as 0.0. Text is parsed with a point as the decimal separator whatever the system
// locale, so "1.5" works and "1,5" throws. Unlike inteiroDoCampo, a bool is not converted here and
// ends in the error.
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

// Null is false and any non-zero integer is true. Text is accepted only as TRUE, T, 1, FALSE, F or
// 0, ignoring case and outer spaces; other text, an empty string included, falls through to the
// error, as does a floating value.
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

// A plain date is given midnight so that the caller can format it as either a date or a date-time.
// Other types are read through their text. The caller has already dealt with null and blank
// values, which dataDoTexto would reject.
QDateTime dataDoCampo(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    return dataDoTexto(v.toString());
}

// Supplies the member when the dataset has no such column, so the payload keeps its shape: empty
// text, 0, false, or JSON null for dates. A tpMoney mapping adds no member, here or in
// adicionaDoCampo.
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

// The mapping decides the JSON type and the cell supplies the content; tipoColuna matters only for
// tpNumeric.
void adicionaDoCampo(TJSONValor& obj, const TDeDadosParaJSON* m, const QVariant& v, QMetaType tipoColuna) {
    const QString& nome = m->NomeColunaAPI();
    switch (m->TipoDoCampoJSON()) {
    case tpString:
        obj.adiciona(nome, TJSONValor::texto(textoDoCampo(v)));
        break;
    case tpNumeric:
        // The choice follows the column's declared type and not the cell, so a column is written
        // the same way in every row, null cells included. tpInteger, by contrast, rounds: 2.5 in a
        // double column stays 2.5 as tpNumeric and becomes 3 as tpInteger.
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
        // Null and blank text both become JSON null. This test must come before dataDoCampo, where
        // blank text would throw.
        if (textoDoCampo(v).trimmed().isEmpty()) {
            obj.adiciona(nome, TJSONValor::nulo());
            break;
        }
        const QDateTime d = dataDoCampo(v);
        // The same midnight value of 5 March 2024 gives "2024-03-05" for tpDate and
        // "2024-03-05T00:00:00.000" for tpDateTime.
        obj.adiciona(nome, TJSONValor::texto(m->TipoDoCampoJSON() == tpDate
                                                 ? d.toString(QStringLiteral("yyyy-MM-dd"))
                                                 : d.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))));
        break;
    }
    case tpMoney:
        break;
    }
}

// Turns a missing list into an AppError before it is dereferenced.
const TListaCampos& listaValida(const TListaCampos* l) {
    if (!l) throw AppError(QStringLiteral("Lista de campos JSON não criada."));
    return *l;
}

// Steps shared by both builders. With porNome, a column found takes the first
// mapping whose text names it (the list may hold repeated texts).
TJSONValor objetoDaLinha(TDataSet& ds, const TListaCampos& lista, bool porNome) {
    // Reads the dataset's current row and never moves the cursor. When a TMemDataSet is past its
    // end, its cells are typed nulls, so the object still has its members, with neutral values.
    TJSONValor obj = TJSONValor::objeto();
    for (int i = 0; i < lista.Count(); ++i) {
        const TDeDadosParaJSON* m = lista.Objects(i);
        const int idx = ds.FieldIndex(m->NomeColunaDataSet());
        if (idx < 0) {
            adicionaPadrao(obj, m);
            continue;
        }
        if (porNome) {
            // Only the mapping is swapped; idx still points to the column already found. With A
            // mapped to x and then A to y, both passes write under x with x's type. A column the
            // dataset lacks never gets here and keeps its own member name.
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
    // The dataset is tested before the list, so without a dataset the result is empty text even
    // when the list is null too.
    if (!ADataSet) return QString();
    TJSONValor obj = objetoDaLinha(*ADataSet, listaValida(ALista), false);
    if (AAdicionaNotas) {
        // Parsing the text, instead of adding it as a string, makes the notes a real nested array.
        // It also means malformed or non-array text is dealt with before anything is written.
        TJSONValor notas = LeJSON(ANotasFiscais);
        if (notas.tipo() != TJSONValor::Lista)
            throw AppError(QStringLiteral("Notas fiscais não formam uma lista JSON."));
        // The parsed tree is moved from, so its type has to be checked before this call.
        obj.adiciona(QStringLiteral("notas_fiscais"), std::move(notas));
    }
    return obj.escreve();
}

QString GeraJSONLista(TDataSet* ADataSet, const TListaCampos* ALista) {
    if (!ADataSet) return QString();
    // Checked ahead of the loop, so a null list throws even when the dataset has no rows.
    const TListaCampos& lista = listaValida(ALista);
    TJSONValor arr = TJSONValor::lista();
    // Starts from the first row wherever the caller's cursor stood. With no rows Eof holds at once
    // and the result is an empty array, not empty text.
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
    // Reads two digits per character; the bound i + 1 leaves an odd last digit unread.
    for (int i = 0; i + 1 < H.size(); i += 2) {
        bool ok = false;
        const QString par = H.mid(i, 2);
        const uint code = par.toUInt(&ok, 16);
        // toUInt accepts a leading sign, so "+5" would pass as a number; the explicit tests limit
        // a pair to digits.
        if (!ok || par.startsWith('+') || par.startsWith('-'))
            throw AppError(QStringLiteral("'$%1' não é um valor inteiro válido").arg(par));
        r += QChar(char16_t(code));
    }
    // Drops the first decoded character and keeps up to 100 of those that follow.
    // ReplaceHexToString relies on this: "00E1" decodes to U+0000 and U+00E1, and only "á" is
    // returned.
    return r.mid(1, 100);
}

QString TFMXUtils::ReplaceHexToString(const QString& H) {
    QString r = H;
    // Each round turns at least two characters into at most one, so it ends.
    for (int p = r.indexOf(QLatin1String("\\u")); p >= 0; p = r.indexOf(QLatin1String("\\u"))) {
        const QString seis = r.mid(p, 6);
        const QString quatro = r.mid(p + 2, 4);
        // Replaces every occurrence of this same escape at once, so the next search finds a
        // different one. Digits that are not hexadecimal make HexToString throw, and no partial
        // result is returned.
        r.replace(seis, HexToString(quatro));
    }
    return r;
}

// Removes only the double quotes and leaves commas and spaces alone: "a b",c becomes a b,c.
QString TFMXUtils::ReplaceCommaText(const QString& ALista) {
    QString r = ALista;
    r.remove('"');
    return r;
}

namespace {
// Windows' best fit for code page 20127 (7-bit US-ASCII): each character that has an ASCII
// stand-in, with it; every other character outside ASCII becomes "?". Checked against the
// system's own round trip by the Windows tests.
struct MelhorAjuste {
    // The UTF-16 unit to look up; the table's sort key.
    char16_t de;
    char para;
};
// Entries must stay in ascending order of de, without repeats, because RemoveAcento finds them by
// binary search; one out of place could be missed and come out as "?". ASCII characters are not
// listed, since they never reach the search.
constexpr MelhorAjuste melhorAjusteAscii[] = {
    {0x00A0, ' '},  {0x00A1, '!'},  {0x00A2, 'c'},  {0x00A4, '$'},  {0x00A5, 'Y'},  {0x00A6, '|'},
    {0x00A9, 'C'},  {0x00AA, 'a'},  {0x00AB, '<'},  {0x00AD, '-'},  {0x00AE, 'R'},  {0x00B2, '2'},
    {0x00B3, '3'},  {0x00B7, '.'},  {0x00B8, ','},  {0x00B9, '1'},  {0x00BA, 'o'},  {0x00BB, '>'},
    {0x00C0, 'A'},  {0x00C1, 'A'},  {0x00C2, 'A'},  {0x00C3, 'A'},  {0x00C4, 'A'},  {0x00C5, 'A'},
    {0x00C6, 'A'},  {0x00C7, 'C'},  {0x00C8, 'E'},  {0x00C9, 'E'},  {0x00CA, 'E'},  {0x00CB, 'E'},
    {0x00CC, 'I'},  {0x00CD, 'I'},  {0x00CE, 'I'},  {0x00CF, 'I'},  {0x00D0, 'D'},  {0x00D1, 'N'},
    {0x00D2, 'O'},  {0x00D3, 'O'},  {0x00D4, 'O'},  {0x00D5, 'O'},  {0x00D6, 'O'},  {0x00D8, 'O'},
    {0x00D9, 'U'},  {0x00DA, 'U'},  {0x00DB, 'U'},  {0x00DC, 'U'},  {0x00DD, 'Y'},  {0x00E0, 'a'},
    {0x00E1, 'a'},  {0x00E2, 'a'},  {0x00E3, 'a'},  {0x00E4, 'a'},  {0x00E5, 'a'},  {0x00E6, 'a'},
    {0x00E7, 'c'},  {0x00E8, 'e'},  {0x00E9, 'e'},  {0x00EA, 'e'},  {0x00EB, 'e'},  {0x00EC, 'i'},
    {0x00ED, 'i'},  {0x00EE, 'i'},  {0x00EF, 'i'},  {0x00F1, 'n'},  {0x00F2, 'o'},  {0x00F3, 'o'},
    {0x00F4, 'o'},  {0x00F5, 'o'},  {0x00F6, 'o'},  {0x00F8, 'o'},  {0x00F9, 'u'},  {0x00FA, 'u'},
    {0x00FB, 'u'},  {0x00FC, 'u'},  {0x00FD, 'y'},  {0x00FF, 'y'},  {0x0100, 'A'},  {0x0101, 'a'},
    {0x0102, 'A'},  {0x0103, 'a'},  {0x0104, 'A'},  {0x0105, 'a'},  {0x0106, 'C'},  {0x0107, 'c'},
    {0x0108, 'C'},  {0x0109, 'c'},  {0x010A, 'C'},  {0x010B, 'c'},  {0x010C, 'C'},  {0x010D, 'c'},
    {0x010E, 'D'},  {0x010F, 'd'},  {0x0110, 'D'},  {0x0111, 'd'},  {0x0112, 'E'},  {0x0113, 'e'},
    {0x0114, 'E'},  {0x0115, 'e'},  {0x0116, 'E'},  {0x0117, 'e'},  {0x0118, 'E'},  {0x0119, 'e'},
    {0x011A, 'E'},  {0x011B, 'e'},  {0x011C, 'G'},  {0x011D, 'g'},  {0x011E, 'G'},  {0x011F, 'g'},
    {0x0120, 'G'},  {0x0121, 'g'},  {0x0122, 'G'},  {0x0123, 'g'},  {0x0124, 'H'},  {0x0125, 'h'},
    {0x0126, 'H'},  {0x0127, 'h'},  {0x0128, 'I'},  {0x0129, 'i'},  {0x012A, 'I'},  {0x012B, 'i'},
    {0x012C, 'I'},  {0x012D, 'i'},  {0x012E, 'I'},  {0x012F, 'i'},  {0x0130, 'I'},  {0x0131, 'i'},
    {0x0134, 'J'},  {0x0135, 'j'},  {0x0136, 'K'},  {0x0137, 'k'},  {0x0139, 'L'},  {0x013A, 'l'},
    {0x013B, 'L'},  {0x013C, 'l'},  {0x013D, 'L'},  {0x013E, 'l'},  {0x0141, 'L'},  {0x0142, 'l'},
    {0x0143, 'N'},  {0x0144, 'n'},  {0x0145, 'N'},  {0x0146, 'n'},  {0x0147, 'N'},  {0x0148, 'n'},
    {0x014C, 'O'},  {0x014D, 'o'},  {0x014E, 'O'},  {0x014F, 'o'},  {0x0150, 'O'},  {0x0151, 'o'},
    {0x0152, 'O'},  {0x0153, 'o'},  {0x0154, 'R'},  {0x0155, 'r'},  {0x0156, 'R'},  {0x0157, 'r'},
    {0x0158, 'R'},  {0x0159, 'r'},  {0x015A, 'S'},  {0x015B, 's'},  {0x015C, 'S'},  {0x015D, 's'},
    {0x015E, 'S'},  {0x015F, 's'},  {0x0160, 'S'},  {0x0161, 's'},  {0x0162, 'T'},  {0x0163, 't'},
    {0x0164, 'T'},  {0x0165, 't'},  {0x0166, 'T'},  {0x0167, 't'},  {0x0168, 'U'},  {0x0169, 'u'},
    {0x016A, 'U'},  {0x016B, 'u'},  {0x016C, 'U'},  {0x016D, 'u'},  {0x016E, 'U'},  {0x016F, 'u'},
    {0x0170, 'U'},  {0x0171, 'u'},  {0x0172, 'U'},  {0x0173, 'u'},  {0x0174, 'W'},  {0x0175, 'w'},
    {0x0176, 'Y'},  {0x0177, 'y'},  {0x0178, 'Y'},  {0x0179, 'Z'},  {0x017A, 'z'},  {0x017B, 'Z'},
    {0x017C, 'z'},  {0x017D, 'Z'},  {0x017E, 'z'},  {0x0180, 'b'},  {0x0189, 'D'},  {0x0191, 'F'},
    {0x0192, 'f'},  {0x0197, 'I'},  {0x019A, 'l'},  {0x019F, 'O'},  {0x01A0, 'O'},  {0x01A1, 'o'},
    {0x01AB, 't'},  {0x01AE, 'T'},  {0x01AF, 'U'},  {0x01B0, 'u'},  {0x01B6, 'z'},  {0x01CD, 'A'},
    {0x01CE, 'a'},  {0x01CF, 'I'},  {0x01D0, 'i'},  {0x01D1, 'O'},  {0x01D2, 'o'},  {0x01D3, 'U'},
    {0x01D4, 'u'},  {0x01D5, 'U'},  {0x01D6, 'u'},  {0x01D7, 'U'},  {0x01D8, 'u'},  {0x01D9, 'U'},
    {0x01DA, 'u'},  {0x01DB, 'U'},  {0x01DC, 'u'},  {0x01DE, 'A'},  {0x01DF, 'a'},  {0x01E4, 'G'},
    {0x01E5, 'g'},  {0x01E6, 'G'},  {0x01E7, 'g'},  {0x01E8, 'K'},  {0x01E9, 'k'},  {0x01EA, 'O'},
    {0x01EB, 'o'},  {0x01EC, 'O'},  {0x01ED, 'o'},  {0x01F0, 'j'},  {0x0261, 'g'},  {0x02B9, '\''},
    {0x02BA, '"'},  {0x02BC, '\''}, {0x02C4, '^'},  {0x02C6, '^'},  {0x02C8, '\''}, {0x02CB, '`'},
    {0x02CD, '_'},  {0x02DC, '~'},  {0x0300, '`'},  {0x0302, '^'},  {0x0303, '~'},  {0x030E, '"'},
    {0x0331, '_'},  {0x0332, '_'},  {0x2000, ' '},  {0x2001, ' '},  {0x2002, ' '},  {0x2003, ' '},
    {0x2004, ' '},  {0x2005, ' '},  {0x2006, ' '},  {0x2010, '-'},  {0x2011, '-'},  {0x2013, '-'},
    {0x2014, '-'},  {0x2018, '\''}, {0x2019, '\''}, {0x201A, ','},  {0x201C, '"'},  {0x201D, '"'},
    {0x201E, '"'},  {0x2022, '.'},  {0x2026, '.'},  {0x2032, '\''}, {0x2035, '`'},  {0x2039, '<'},
    {0x203A, '>'},  {0x2122, 'T'},  {0xFF01, '!'},  {0xFF02, '"'},  {0xFF03, '#'},  {0xFF04, '$'},
    {0xFF05, '%'},  {0xFF06, '&'},  {0xFF07, '\''}, {0xFF08, '('},  {0xFF09, ')'},  {0xFF0A, '*'},
    {0xFF0B, '+'},  {0xFF0C, ','},  {0xFF0D, '-'},  {0xFF0E, '.'},  {0xFF0F, '/'},  {0xFF10, '0'},
    {0xFF11, '1'},  {0xFF12, '2'},  {0xFF13, '3'},  {0xFF14, '4'},  {0xFF15, '5'},  {0xFF16, '6'},
    {0xFF17, '7'},  {0xFF18, '8'},  {0xFF19, '9'},  {0xFF1A, ':'},  {0xFF1B, ';'},  {0xFF1C, '<'},
    {0xFF1D, '='},  {0xFF1E, '>'},  {0xFF20, '@'},  {0xFF21, 'A'},  {0xFF22, 'B'},  {0xFF23, 'C'},
    {0xFF24, 'D'},  {0xFF25, 'E'},  {0xFF26, 'F'},  {0xFF27, 'G'},  {0xFF28, 'H'},  {0xFF29, 'I'},
    {0xFF2A, 'J'},  {0xFF2B, 'K'},  {0xFF2C, 'L'},  {0xFF2D, 'M'},  {0xFF2E, 'N'},  {0xFF2F, 'O'},
    {0xFF30, 'P'},  {0xFF31, 'Q'},  {0xFF32, 'R'},  {0xFF33, 'S'},  {0xFF34, 'T'},  {0xFF35, 'U'},
    {0xFF36, 'V'},  {0xFF37, 'W'},  {0xFF38, 'X'},  {0xFF39, 'Y'},  {0xFF3A, 'Z'},  {0xFF3B, '['},
    {0xFF3C, '\\'}, {0xFF3D, ']'},  {0xFF3E, '^'},  {0xFF3F, '_'},  {0xFF40, '`'},  {0xFF41, 'a'},
    {0xFF42, 'b'},  {0xFF43, 'c'},  {0xFF44, 'd'},  {0xFF45, 'e'},  {0xFF46, 'f'},  {0xFF47, 'g'},
    {0xFF48, 'h'},  {0xFF49, 'i'},  {0xFF4A, 'j'},  {0xFF4B, 'k'},  {0xFF4C, 'l'},  {0xFF4D, 'm'},
    {0xFF4E, 'n'},  {0xFF4F, 'o'},  {0xFF50, 'p'},  {0xFF51, 'q'},  {0xFF52, 'r'},  {0xFF53, 's'},
    {0xFF54, 't'},  {0xFF55, 'u'},  {0xFF56, 'v'},  {0xFF57, 'w'},  {0xFF58, 'x'},  {0xFF59, 'y'},
    {0xFF5A, 'z'},  {0xFF5B, '{'},  {0xFF5C, '|'},  {0xFF5D, '}'},  {0xFF5E, '~'}};
} // namespace

QString TFMXUtils::RemoveAcento(const QString& AInputString) {
    // A round trip through the 7-bit US-ASCII code page: á to a, ª to a, “ to ", € to "?".
    QString r;
    // The input length is enough: each unit yields at most one character.
    r.reserve(AInputString.size());
    for (int i = 0; i < AInputString.size(); ++i) {
        const char16_t c = AInputString[i].unicode();
        // ASCII is copied before the lookup; as the table has no entries for it, a plain letter
        // would otherwise turn into "?".
        if (c < 0x80) {
            r += QChar(c);
            continue;
        }
        // A surrogate pair is one character: one "?".
        if (AInputString[i].isHighSurrogate() && i + 1 < AInputString.size() &&
            AInputString[i + 1].isLowSurrogate())
            ++i;
        // c was read before any skip, so a surrogate pair is searched by its high half, which the
        // table does not contain.
        const auto* fim = std::end(melhorAjusteAscii);
        const auto* a = std::lower_bound(std::begin(melhorAjusteAscii), fim, c,
                                         [](const MelhorAjuste& m, char16_t v) { return m.de < v; });
        // lower_bound gives the first entry not below c, so equality must still be tested. U+00E7
        // finds its own entry and gives "c"; U+00DF lands on the entry for U+00E0 and gives "?". A
        // unit above the last entry returns fim, which must not be dereferenced.
        r += (a != fim && a->de == c) ? QChar(a->para) : QChar('?');
    }
    return r;
}
