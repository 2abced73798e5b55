#pragma once
#include <QString>
#include <memory>
#include <utility>
#include <vector>

// The JSON the traceability service receives: members keep their insertion
// order and text is written with the service's exact escaping (every character
// outside a small plain set as \uXXXX, floats as quoted "0.00" strings).
class TJSONValor {
public:
    enum Tipo { Nulo, Booleano, Inteiro, Flutuante, Texto, Lista, Objeto };

    TJSONValor() = default;
    static TJSONValor nulo() { return TJSONValor(); }
    static TJSONValor booleano(bool b);
    static TJSONValor inteiro(qint64 i);
    static TJSONValor flutuante(double d);
    static TJSONValor texto(const QString& s);
    static TJSONValor lista();
    static TJSONValor objeto();

    Tipo tipo() const { return t; }
    bool isNulo() const { return t == Nulo; }
    bool asBool() const { return b; }
    qint64 asInteiro() const { return i; }
    double asFlutuante() const { return d; }
    const QString& asTexto() const { return s; }

    // Objects: members in insertion order; a repeated name adds another member.
    void adiciona(const QString& nome, TJSONValor v);
    const std::vector<std::pair<QString, TJSONValor>>& membros() const { return obj; }
    const TJSONValor* membro(const QString& nome) const;
    // Arrays.
    void anexa(TJSONValor v);
    const std::vector<TJSONValor>& itens() const { return arr; }

    // The service's byte format: no blanks, members in order.
    QString escreve() const;
    // Plain text of a value: strings without quotes, numbers as digits, null as
    // "null", arrays and objects as their JSON text.
    QString textoSimples() const;

private:
    void escreveEm(QString& out) const;
    Tipo t = Nulo;
    bool b = false;
    qint64 i = 0;
    double d = 0;
    QString s;
    std::vector<TJSONValor> arr;
    std::vector<std::pair<QString, TJSONValor>> obj;
};

// A string in the service's escaping, with its quotes.
QString EscreveTextoJSON(const QString& s);
// "######0.00" with "." as separator and halves rounded away from zero.
QString FormataFlutuanteJSON(double v);
// Reads JSON text into the ordered model; raises AppError on malformed text.
// Numbers without fraction or exponent become integers, the others floats.
TJSONValor LeJSON(const QString& texto);
