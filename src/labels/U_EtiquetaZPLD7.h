#pragma once
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class Query;

// One named parameter value of a label layout's statement.
struct TParametrosEtiqueta {
    QString nome;        // as written after the colon in the layout's SQL
    QVariant valor;      // null allowed
    QMetaType tipoDados; // type it is bound with (QString, int, double, QDateTime, …)
};
using PParametrosEtiqueta = TParametrosEtiqueta*;

// Ordered parameter list of a label print; owns its records.
class TParametrosEtiquetaList {
public:
    TParametrosEtiquetaList() = default;
    TParametrosEtiquetaList(const TParametrosEtiquetaList&) = delete;
    TParametrosEtiquetaList& operator=(const TParametrosEtiquetaList&) = delete;

    int Add(std::unique_ptr<TParametrosEtiqueta> Value);
    int Add(const TParametrosEtiqueta& Value);
    PParametrosEtiqueta Get(int Index) const;
    PParametrosEtiqueta Items(int Index) const { return Get(Index); }
    // First record whose name equals ParamName, both upper-cased; nullptr when none.
    PParametrosEtiqueta GetParam(const QString& ParamName) const;
    PParametrosEtiqueta Params(const QString& ParamName) const { return GetParam(ParamName); }
    int Count() const { return int(itens.size()); }

    // Prints layout IdLayout (a template layout) to Porta with these values:
    // one label per row of the layout's statement. Raises on every failure.
    bool Imprimir(const QString& Porta, double IdLayout);

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> itens;
};

// A layout statement with the label parameters set on it: what the station's
// Q_SQL carries to the printing routines. Parameters of the statement that
// were never set stay unset.
class TConsultaEtiqueta {
public:
    TConsultaEtiqueta() = default;
    explicit TConsultaEtiqueta(const QString& sql) : texto(sql) {}

    void setSql(const QString& sql) { texto = sql; }
    const QString& sql() const { return texto; }
    // Parameter names of the statement as written, first appearance, no repeats.
    QStringList nomesParametros() const;
    bool temParametro(const QString& nome) const;
    void setParam(const QString& nome, const QVariant& valor, QMetaType tipo);
    // The set parameters, in the statement's parameter order.
    std::vector<TParametrosEtiqueta> parametros() const;
    // Binds the set parameters on q (converted to their types).
    void bindEm(Query& q) const;

private:
    QString texto;
    std::vector<TParametrosEtiqueta> valores;
};

// Prints a template layout with the parameters set on Consulta (the statement
// itself is not run here). A statement parameter that was never set is
// reported by the engine as not foreseen.
bool ImprimirEtiquetaZPL(const TConsultaEtiqueta& Consulta, const QString& Porta, double IdLayout);

namespace EtiquetaZPL {
// Bind names of a statement as written (outside literals, quoted names and
// comments), first appearance order, no repeats (compared upper-cased).
QStringList nomesParametros(const QString& sql);
// A value converted to the type it is bound with; a null stays a typed null.
QVariant valorTipado(const QVariant& valor, QMetaType tipo);
// The text form of a column value: integers plain, other numbers shortest with
// the locale's decimal separator, dates dd/MM/yyyy (with hh:mm:ss when the time
// is not midnight), null empty.
QString textoValor(const QVariant& v);
// A number in its shortest decimal form (15, not 15.0).
QString textoNumero(double d);
// Fills one label: for each column in order, "<<COL>>" and then
// "<<UNICODE COL>>" are replaced (containment tested in exact case, every
// occurrence replaced in any case).
QString preencher(const QString& modelo, const QStringList& colunas, const QStringList& valores);
} // namespace EtiquetaZPL
