#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// Printer-graphics upload without the screens: the statements, the pre-ticking
// walk, the send loop with its log rows, and the port file of the upload.
namespace ImpressaoGrf {

// A row of Q_Grf (every package), ticked locally only.
struct Pacote {
    int SELECIONADO = 0;
    QVariant ID_PACOTE_GRF;
    QString DESCRICAO;
};

// A row of Q_Layout (the layouts under key 99).
struct Layout {
    QVariant ID_LAYOUT_EXP;
    QString DESCRICAO;
};

// A row of Q_GrfItem (files of the packages under key 1), ticked locally only.
struct Arquivo {
    int SELECIONADO = 1;
    QVariant ID_ARQUIVOS_GRF;
    QString NOME_ARQUIVO;
    QString STATUS;
    QString DESCRICAO_PACOTE;
};

std::vector<Pacote> Q_Grf();
QVariantList Q_ExpGRF();
std::vector<Layout> Q_Layout();
std::vector<Arquivo> Q_GrfItem();
// The stored text of one file (empty when the row is gone).
QString Q_ArqGRF(const QVariant& idArquivosGrf);

// The station's own query: the packages linked to its layout. Raises when it
// cannot be opened (the station then hides "Carregar GRF").
int Q_GrfEstacao(double idLayoutExp);

// Ticks the packages of the layout: both lists walked from their first rows
// as many steps as there are packages; a match (as text) ticks and advances
// both, otherwise only the package list moves on.
void preMarcar(std::vector<Pacote>& pacotes, const QVariantList& ligados);

// The send loop of "&Enviar": sends every ticked file to sPorta, writes the
// memo lines, statuses and log rows, and shows the closing box. Returns the
// number of failed files. Raises SilentAbort when nothing is ticked.
int Enviar(std::vector<Arquivo>& itens, const QString& sPorta, QStringList& memo);

// One log row of a sent file, committed at once.
void RegistrarEnvio(const Arquivo& a, const QString& estacao, const QString& porta);

// The upload's port file: PORT.INI in the current folder, "[PORTA] " + port.
QString caminhoArquivoPorta();
bool existeArquivoPorta();
// The port in the file: its first line from the eighth character, trimmed.
// Raises the platform's input/output text when it cannot be read.
QString lerPortaArquivo();
// Replaces the file by "[PORTA] " + porta, no line end.
void gravarPortaArquivo(const QString& porta);

} // namespace ImpressaoGrf
