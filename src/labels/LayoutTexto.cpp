#include "labels/LayoutTexto.h"

#include "labels/PortaImpressao.h"
#include "module/Database.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"

#include <cmath>

TTipoColunaLayout tipoColunaLayout(QMetaType tipo) {
    switch (tipo.id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return TTipoColunaLayout::Numero;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return TTipoColunaLayout::DataHora;
    case QMetaType::QString:
    case QMetaType::QChar:
        return TTipoColunaLayout::Texto;
    default:
        return TTipoColunaLayout::Outro;
    }
}

namespace LayoutTexto {

QString literal(const QString& x) {
    QString t = x;
    t.replace('\'', QStringLiteral("''"));
    return '\'' + t + '\'';
}

QString sqlFinal(const QString& S, const QString& sqlLayout) {
    if (S.isEmpty()) return QStringLiteral("SELECT NULL LINHA FROM (") + sqlLayout + ')';
    return S + QStringLiteral("   FROM (") + sqlLayout + ')';
}

QString sqlFinalPostgres(const QString& S, const QString& sqlLayout, const QStringList& colunas,
                         const QList<QMetaType>& tipos) {
    QStringList nomes, valores;
    bool algumTexto = false;
    for (int i = 0; i < colunas.size(); ++i) {
        const QString n = '"' + QString(colunas[i]).replace('"', QStringLiteral("\"\"")) + '"';
        nomes << n;
        // Oracle keeps no empty text: an empty value is NULL and pads to nothing.
        const bool texto = i < tipos.size() && tipoColunaLayout(tipos[i]) == TTipoColunaLayout::Texto;
        algumTexto = algumTexto || texto;
        valores << (texto ? QStringLiteral("CASE WHEN LENGTH(%1) > 0 THEN %1 END %1").arg(n) : n);
    }
    // A line break before the alias keeps it out of a trailing line comment.
    QString fonte = QStringLiteral("(") + sqlLayout + QStringLiteral("\n) PCR_LAYOUT (") +
                    nomes.join(QStringLiteral(", ")) + ')';
    if (algumTexto)
        fonte = QStringLiteral("(SELECT ") + valores.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") +
                sqlLayout + QStringLiteral("\n) PCR_FONTE (") + nomes.join(QStringLiteral(", ")) +
                QStringLiteral(")) PCR_LAYOUT");
    const QString texto = S.isEmpty() ? QStringLiteral("SELECT NULL LINHA FROM ") + fonte
                                      : S + QStringLiteral("   FROM ") + fonte;
    return SqlDialect::translate(texto, SqlDialectKind::PostgreSQL);
}

QString sqlCampos() {
    return QStringLiteral(
        "SELECT R.ORDEM ORDEM_REGISTRO, L.ID_LAYOUT_EXP_CAMPO, L.ID_LAYOUT_EXP_REGISTRO, L.ORDEM,\n"
        "       L.TIPO, L.FORMATO, L.TAMANHO, L.CONTEUDO, L.NOME\n"
        "  FROM VORTA_VEN.LAYOUT_EXP_CAMPO L\n"
        " INNER JOIN VORTA_VEN.LAYOUT_EXP_REGISTRO R ON R.ID_LAYOUT_EXP_REGISTRO = "
        "L.ID_LAYOUT_EXP_REGISTRO\n"
        " WHERE R.ID_LAYOUT_EXP = :ID_LAYOUT_EXP\n"
        " ORDER BY R.ORDEM, L.ORDEM");
}

QString grupo(const QString& coluna) {
    const int u = int(coluna.indexOf('_'));
    return u < 0 ? coluna : coluna.left(u);
}

QStringList linhas(const QStringList& colunas, const QStringList& textos) {
    QStringList out;
    if (colunas.isEmpty()) return out;
    QString atual = grupo(colunas[0]);
    QString buffer;
    for (int c = 0; c < colunas.size(); ++c) {
        const QString g = grupo(colunas[c]);
        if (g != atual) {
            out << PortaImpressao::aparaControles(buffer);
            buffer = textos[c];
        } else {
            buffer += textos[c];
        }
        atual = g;
    }
    out << PortaImpressao::aparaControles(buffer);
    return out;
}

} // namespace LayoutTexto

void MontarCampoLayoutTexto(const TCampoLayoutTexto& campo, TTipoColunaLayout tipoColuna, QString& S, int k) {
    using LayoutTexto::literal;
    const QString T = EtiquetaZPL::textoValor(campo.tamanho);
    const QString R = EtiquetaZPL::textoValor(campo.ordemRegistro);
    const QString coluna = QStringLiteral("\"") + campo.conteudo + QStringLiteral("\"");
    if (campo.tipo != QLatin1String("V")) {
        const QString expr = QStringLiteral("RPAD(") + literal(campo.conteudo) + QStringLiteral(", ") + T +
                             QStringLiteral(") AS X") + R;
        S += S.isEmpty() ? QStringLiteral("SELECT ") + expr : QStringLiteral("\r, ") + expr;
        return;
    }
    switch (tipoColuna) {
    case TTipoColunaLayout::Numero: {
        const QString expr =
            QStringLiteral("RPAD(TRIM(TO_CHAR(") + coluna + QStringLiteral(", ") + literal(campo.formato) +
            QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')), ") + T + QStringLiteral(") AS X") + R;
        S += (S.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(", ")) + expr;
        break;
    }
    case TTipoColunaLayout::DataHora: {
        const QString expr = QStringLiteral("RPAD(TO_CHAR(") + coluna + QStringLiteral(" , ") +
                             literal(campo.formato) + QStringLiteral("), ") + T + QStringLiteral(") AS X");
        // Not the first field: the alias takes the field's position, not its register.
        S += S.isEmpty() ? QStringLiteral("SELECT ") + expr + R
                         : QStringLiteral(", ") + expr + QString::number(k);
        break;
    }
    case TTipoColunaLayout::Texto: {
        const QString expr =
            QStringLiteral("RPAD(") + coluna + QStringLiteral(", ") + T + QStringLiteral(") AS X") + R;
        S += (S.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(", ")) + expr;
        break;
    }
    case TTipoColunaLayout::Outro:
        break;
    }
}

namespace {
QString textoCampo(const Query& q, const char* coluna) {
    return EtiquetaZPL::textoValor(q.value(QLatin1String(coluna)));
}
} // namespace

void ImprimirLayoutTexto(TConsultaEtiqueta& Consulta, const QString& Porta, double IdLayout) {
    const QString sqlLayout = Consulta.sql();
    QStringList colunas;
    QList<QMetaType> tipos;
    {
        Query q(DBXConnection(), sqlLayout);
        Consulta.bindEm(q);
        q.exec();
        colunas = q.fieldNames();
        for (int i = 0; i < q.fieldCount(); ++i)
            tipos << q.fieldType(i);
    }

    QString S;
    {
        Query campos(DBXConnection(), LayoutTexto::sqlCampos());
        campos.bind("ID_LAYOUT_EXP", qint64(std::llround(IdLayout)));
        campos.exec();
        int k = 0;
        for (campos.first(); !campos.eof(); campos.next(), ++k) {
            TCampoLayoutTexto c;
            c.ordemRegistro = campos.value("ORDEM_REGISTRO");
            c.idLayoutExpCampo = campos.value("ID_LAYOUT_EXP_CAMPO");
            c.idLayoutExpRegistro = campos.value("ID_LAYOUT_EXP_REGISTRO");
            c.ordem = campos.value("ORDEM");
            c.tipo = textoCampo(campos, "TIPO");
            c.formato = textoCampo(campos, "FORMATO");
            c.tamanho = campos.value("TAMANHO");
            c.conteudo = textoCampo(campos, "CONTEUDO");
            c.nome = textoCampo(campos, "NOME");
            TTipoColunaLayout tipo = TTipoColunaLayout::Outro;
            if (c.tipo == QLatin1String("V")) {
                int i = int(colunas.indexOf(c.conteudo));
                for (int j = 0; i < 0 && j < colunas.size(); ++j)
                    if (colunas[j].compare(c.conteudo, Qt::CaseInsensitive) == 0) i = j;
                if (i < 0) throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(c.conteudo));
                tipo = tipoColunaLayout(tipos[i]);
            }
            MontarCampoLayoutTexto(c, tipo, S, k);
        }
    }

    Consulta.setSql(LayoutTexto::sqlFinal(S, sqlLayout));
    Query q(DBXConnection(), Consulta.sql());
    q.setPostgresSql(LayoutTexto::sqlFinalPostgres(S, sqlLayout, colunas, tipos));
    Consulta.bindEm(q);
    q.exec();

    QStringList linhas;
    const QStringList nomes = q.fieldNames();
    for (q.first(); !q.eof(); q.next()) {
        QStringList textos;
        for (int c = 0; c < nomes.size(); ++c)
            textos << EtiquetaZPL::textoValor(q.value(c));
        linhas << LayoutTexto::linhas(nomes, textos);
    }

    PortaImpressao::Saida saida(Porta, PortaImpressao::Codificacao::Ansi);
    saida.abrir();
    try {
        for (const QString& l : linhas)
            saida.escrever(l + QStringLiteral("\r\n"));
        saida.concluir();
    } catch (...) {
        saida.fechar(); // a failed close replaces the write failure
        SetarDataUtilizacaoLayout(IdLayout);
        throw;
    }
    saida.fechar();
    SetarDataUtilizacaoLayout(IdLayout);
}
