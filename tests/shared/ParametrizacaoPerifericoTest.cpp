/*
 * Checks how text and numbers from a station's configuration row become a peripheral settings
 * record, and how those settings reach a serial port. The first tests call the pure conversions
 * with tables of inputs, and the middle ones build a row as a QVariantMap, so neither group needs
 * a database. The last three use the database fixture to check the query text and to load records
 * by company code and station name. Much of what is pinned down is the fallback for unknown, null
 * or out-of-range input, which differs between a default-built record and one read from a row.
 */
#include "shared/U_ParametrizacaoPeriferico.h"

#include "TestDb.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ParametrizacaoPeriferico, ParityAndFlowRules) {
    // Each text goes to both converters, so a parity word also has to give cfNenhum and a flow
    // word also has to give ppEspaco. The two fallbacks differ: unknown flow text means no flow
    // control, while unknown parity text means space parity, not ppNenhum.
    const struct {
        const char* texto;
        TParidadePeriferico paridade;
        TControleFluxo fluxo;
    } casos[] = {
        {"NENHUM", ppNenhum, cfNenhum},     {"nenhum", ppNenhum, cfNenhum},
        {"PAR", ppPar, cfNenhum},           {"ÍMPAR", ppImpar, cfNenhum},
        {"ímpar", ppImpar, cfNenhum},       {"IMPAR", ppEspaco, cfNenhum},
        {"Marca", ppMarca, cfNenhum},       {"ESPAÇO", ppEspaco, cfNenhum},
        {"", ppEspaco, cfNenhum},           {" PAR", ppEspaco, cfNenhum},
        {"HARDWARE", ppEspaco, cfHardware}, {"software", ppEspaco, cfSoftware},
        {"XON/XOFF", ppEspaco, cfNenhum},
    };
    for (const auto& c : casos) {
        // The accented words are UTF-8 bytes and matter to the result: "ímpar" matches in either
        // case, but unaccented "IMPAR" is unknown and gives ppEspaco. Text is not trimmed either,
        // so " PAR" with its leading blank also falls through to ppEspaco.
        const QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(ParidadeDeTexto(t), c.paridade) << c.texto;
        EXPECT_EQ(ControleFluxoDeTexto(t), c.fluxo) << c.texto;
    }
}

TEST(ParametrizacaoPeriferico, ReaderSettingsOntoThePort) {
    // Only exactly 1 and exactly 1.5 have their own result; every other number tried here gives
    // two stop bits. So 1.25 is not rounded to a neighbour, and 0 and -1 are not rejected.
    const struct {
        double parada;
        ComPort::StopBits esperado;
    } paradas[] = {{1, ComPort::StopBits::One},    {1.5, ComPort::StopBits::OneAndHalf},
                   {2, ComPort::StopBits::Two},    {0, ComPort::StopBits::Two},
                   {1.25, ComPort::StopBits::Two}, {-1, ComPort::StopBits::Two}};
    for (const auto& c : paradas)
        EXPECT_EQ(BitsParadaDaPorta(c.parada), c.esperado) << c.parada;

    // The port has its own enums, so each settings value is checked one by one. A reordered enum
    // on either side would show up here if the conversion relied on matching numbers.
    EXPECT_EQ(ParidadeDaPorta(ppNenhum), ComPort::Parity::None);
    EXPECT_EQ(ParidadeDaPorta(ppPar), ComPort::Parity::Even);
    EXPECT_EQ(ParidadeDaPorta(ppImpar), ComPort::Parity::Odd);
    EXPECT_EQ(ParidadeDaPorta(ppMarca), ComPort::Parity::Mark);
    EXPECT_EQ(ParidadeDaPorta(ppEspaco), ComPort::Parity::Space);
    EXPECT_EQ(ControleFluxoDaPorta(cfNenhum), ComPort::FlowControl::None);
    EXPECT_EQ(ControleFluxoDaPorta(cfHardware), ComPort::FlowControl::Hardware);
    EXPECT_EQ(ControleFluxoDaPorta(cfSoftware), ComPort::FlowControl::Software);

    // Speeds and data bits outside the lists leave the port's own.
    const struct {
        // The first pair is what is asked for, the second what the port should hold afterwards.
        // Speed and data bits are judged separately: -9600 with 8 bits keeps the speed at 1200 but
        // still sets 8 bits, and 1200 with 4 bits keeps the 7 bits.
        int baud, dados, baudEsperado, dadosEsperados;
    } taxas[] = {{2400, 5, 2400, 5},   {4800, 6, 4800, 6},   {9600, 7, 9600, 7},   {14400, 8, 14400, 8},
                 {19200, 8, 19200, 8}, {38400, 8, 38400, 8}, {115200, 9, 1200, 7}, {0, 0, 1200, 7},
                 {1200, 4, 1200, 7},   {-9600, 8, 1200, 8}};
    for (const auto& c : taxas) {
        // A new port for each case stops an accepted value from an earlier case passing for the
        // retained one. The 1200 and 7 set next are the values that must survive a refused speed
        // or size.
        ComPort p;
        p.setBaudRate(1200);
        p.setDataBits(7);
        AplicaConfiguracaoLeitor(p, "TTYS9", c.baud, c.dados, 1, ppPar, cfSoftware);
        EXPECT_EQ(p.baudRate(), c.baudEsperado) << c.baud;
        EXPECT_EQ(p.dataBits(), c.dadosEsperados) << c.dados;
        EXPECT_EQ(p.port(), "TTYS9");
        // Parity, flow control and stop bits must be applied even when the speed and data bits
        // were both refused, as in the 115200 and 9 case.
        EXPECT_EQ(p.parity(), ComPort::Parity::Even);
        EXPECT_EQ(p.flowControl(), ComPort::FlowControl::Software);
        EXPECT_EQ(p.stopBits(), ComPort::StopBits::One);
    }
}

TEST(ParametrizacaoPeriferico, ResetRecordWithoutARow) {
    // These defaults are what a caller gets when no row exists. They are not the same as a row of
    // nulls: here both stabilisation flags are 1 and parity is ppNenhum, whereas nulls read as 0
    // and ppEspaco.
    const TParametrizacaoPeriferico r;
    EXPECT_FALSE(r.Parametrizado);
    EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_EQ(r.Paridade, ppNenhum);
    EXPECT_EQ(r.ParidadeLeitor2, ppNenhum);
    EXPECT_EQ(r.ControleFluxoLeitor, cfNenhum);
    EXPECT_TRUE(r.TipoLeitor.isEmpty());
    EXPECT_EQ(r.TerminalSemPortaSerial, 0);
}

TEST(ParametrizacaoPeriferico, RowOfNullsReadsAsEmptyAndZero) {
    // Every column present and null, in lower case as PostgreSQL names them.
    const QStringList colunas = {"armazena_buffer",
                                 "balanca",
                                 "utiliza_estabilizacao_balanca",
                                 "utiliza_estabilizacao_balancao",
                                 "paridade",
                                 "paridade_leitor",
                                 "controle_fluxo_leitor_2",
                                 "tipo_leitor",
                                 "usa_spool_impressao_etiqueta"};
    QVariantMap linha;
    // An invalid QVariant stands for SQL NULL. The keys are lower case here and upper or mixed
    // case in ColumnRules, so the row conversion has to find columns whatever their case.
    for (const QString& c : colunas)
        linha.insert(c, QVariant());
    const TParametrizacaoPeriferico r = ParametrizacaoPerifericoDaLinha(linha);
    // Parametrizado records that a row was read, not that it held useful values, so it is true
    // even when everything is null.
    EXPECT_TRUE(r.Parametrizado);
    EXPECT_FALSE(r.ArmazenaBuffer);
    EXPECT_TRUE(r.Balanca.isEmpty());
    EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 0);
    EXPECT_EQ(r.Paridade, ppEspaco);
    EXPECT_EQ(r.ParidadeLeitor, ppEspaco);
    // This column is not among the keys inserted above, so the line covers an absent column, which
    // must read the same as a null one.
    EXPECT_EQ(r.ParidadeLeitorPH, ppEspaco);
    EXPECT_EQ(r.ControleFluxoLeitor2, cfNenhum);
    EXPECT_FALSE(r.UsaSpoolImpressaoEtiqueta);
}

TEST(ParametrizacaoPeriferico, ColumnRules) {
    // Each case is a row with a single column, checked through one field. Balance and port names
    // are upper-cased, accents included, but the reader type keeps its case. CARACTER_ESTAB keeps
    // one character, so "ST,GS" gives "S". A flag is true only for 1, so 2 gives false. Numbers
    // are converted leniently: 2.6 rounds to 3, "abc" gives 0, and 1e12 is held at the qint32
    // maximum instead of wrapping.
    const struct {
        const char* coluna;
        QVariant valor;
        // Picks the field to compare, since several column names differ from their field names,
        // such as SLEEP and TempoEspera. Enum fields are cast to int so that they fit in a plain
        // QVariant.
        std::function<QVariant(const TParametrizacaoPeriferico&)> campo;
        QVariant esperado;
    } casos[] = {
        {"BALANCA", "toledo 9094", [](auto& r) { return QVariant(r.Balanca); }, "TOLEDO 9094"},
        {"PORTA", "ttyS0", [](auto& r) { return QVariant(r.PortaComunicacao); }, "TTYS0"},
        {"PORTA_LEITOR", "com1", [](auto& r) { return QVariant(r.PortaComunicacaoLeitor); }, "COM1"},
        {"PORTA_LEITOR_2", "ação", [](auto& r) { return QVariant(r.PortaComunicacaoLeitor2); }, "AÇÃO"},
        {"PORTA_LEITOR_PH", "usb0", [](auto& r) { return QVariant(r.PortaComunicacaoLeitorPH); }, "USB0"},
        {"TIPO_LEITOR", "s", [](auto& r) { return QVariant(r.TipoLeitor); }, "s"},
        {"STRING_INICIO_LEITOR", "\x02", [](auto& r) { return QVariant(r.StringInicioLeitor); }, "\x02"},
        {"CARACTER_ESTAB", "ST,GS", [](auto& r) { return QVariant(r.CaracterEstab); }, "S"},
        {"CARACTER_ZERADA", "", [](auto& r) { return QVariant(r.CaracterOsc); }, ""},
        {"MASCARA_STRING_PESO", "#0.000", [](auto& r) { return QVariant(r.MascaraStringPeso); }, "#0.000"},
        {"ARMAZENA_BUFFER", 1, [](auto& r) { return QVariant(r.ArmazenaBuffer); }, true},
        {"ARMAZENA_BUFFER", 2, [](auto& r) { return QVariant(r.ArmazenaBuffer); }, false},
        {"USA_SPOOL_IMPRESSAO_ETIQUETA", 1.0, [](auto& r) { return QVariant(r.UsaSpoolImpressaoEtiqueta); },
         true},
        {"SLEEP", 250.0, [](auto& r) { return QVariant(r.TempoEspera); }, 250},
        {"VARIACAO_VERIFICACAO_PESO", 2.6, [](auto& r) { return QVariant(r.VariacaoVerificacaoPeso); }, 3.0},
        {"BITS_PARADA_LEITOR", 1.5, [](auto& r) { return QVariant(r.BitsParadaLeitor); }, 1.5},
        {"BITS_SEGUNDOS_LEITOR", "9600", [](auto& r) { return QVariant(r.BitsSegundosLeitor); }, 9600},
        {"BITS_SEGUNDOS_LEITOR_2", 1e12, [](auto& r) { return QVariant(r.BitsSegundosLeitor2); },
         std::numeric_limits<qint32>::max()},
        {"TAMANHO_STRING", "abc", [](auto& r) { return QVariant(r.TamanhoString); }, 0},
        {"ATIVA_LEITOR_2", 1, [](auto& r) { return QVariant(r.AtivaLeitor2); }, 1},
        {"ENV_FEEDBACK_LEITOR_SERIAL_2", 1, [](auto& r) { return QVariant(r.EnviarFeedBackLeitorSerial2); },
         1},
        {"UTILIZA_LEITOR_PH", 1, [](auto& r) { return QVariant(r.TerminalPossuiLeitorPH); }, 1},
        {"TERMINAL_SEM_PORTA_SERIAL", 1, [](auto& r) { return QVariant(r.TerminalSemPortaSerial); }, 1},
        {"terminal_dif", 3, [](auto& r) { return QVariant(r.terminalDIF); }, 3},
        {"Paridade_Leitor_2", "marca", [](auto& r) { return QVariant(int(r.ParidadeLeitor2)); },
         int(ppMarca)},
        {"Controle_Fluxo_Leitor_PH", "Hardware",
         [](auto& r) { return QVariant(int(r.ControleFluxoLeitorPH)); }, int(cfHardware)},
    };
    for (const auto& c : casos) {
        QVariantMap linha;
        linha.insert(QString::fromUtf8(c.coluna), c.valor);
        const QVariant got = c.campo(ParametrizacaoPerifericoDaLinha(linha));
        // Comparing as text lets an integer match a double of equal value, as 3 and 3.0 both print
        // "3". A bool prints "true" or "false", so flag cases must expect a bool and not 1.
        EXPECT_EQ(got.toString(), c.esperado.toString()) << c.coluna;
    }
}

using CarregaParametrizacao = DbTest;

TEST_F(CarregaParametrizacao, StatementText) {
    const QString sql = RotinasBalancaSql::parametroBalanca();
    EXPECT_TRUE(sql.startsWith("/*RotinasBalanca*/"));
    EXPECT_TRUE(sql.contains("FROM VORTA_PCP.PARAMETRO_BALANCA"));
    // Both named placeholders must stay in the statement, because a station name alone does not
    // identify a row: two companies may use the same one.
    EXPECT_TRUE(sql.contains("ESTACAO = :nomeEstacao"));
    EXPECT_TRUE(sql.contains("CODIGO_EMPRESA = :codigoEmpresa"));
}

TEST_F(CarregaParametrizacao, NoRowForTheStationGivesTheResetRecord) {
    // Each row matches only one half of the key (1, TESTE-A): the first has the right station, the
    // second the right company. If either condition were dropped from the query, a row with reader
    // type S would be loaded in place of the defaults.
    fresh->admin("INSERT INTO vorta_pcp.parametro_balanca (codigo_empresa, estacao, tipo_leitor) "
                 "VALUES (2, 'TESTE-A', 'S'), (1, 'TESTE-B', 'S')");
    const TParametrizacaoPeriferico r = CarregaParametrizacaoPeriferico(1, "TESTE-A");
    EXPECT_EQ(r, TParametrizacaoPeriferico());
    EXPECT_FALSE(r.Parametrizado);
    EXPECT_TRUE(r.TipoLeitor.isEmpty());
    EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 1);
}

TEST_F(CarregaParametrizacao, RowOfTheStationAndCompany) {
    // The values are matched to the column list by position, so a new column needs a value at the
    // same place in both rows. The two rows share a station and differ by company; the second is
    // mostly zeros and nulls.
    fresh->admin(R"SQL(
INSERT INTO vorta_pcp.parametro_balanca (codigo_empresa, estacao, armazena_buffer, balanca, porta, sleep,
  caracter_estab, caracter_zerada, mascara_string_peso, utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao,
  tamanho_string, numero_decimais, inicio_string, fim_string, posicoes_peso, posicoes_estab,
  quantidade_verificacao_peso, variacao_verificacao_peso, bits_segundos, bits_dados, bits_parada, paridade,
  controle_fluxo, porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor,
  bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor, enviar_feedback_leitor_serial,
  ativa_leitor_2, porta_leitor_2, tipo_leitor_2, string_inicio_leitor_2, string_fim_leitor_2,
  bits_segundos_leitor_2, bits_dados_leitor_2, bits_parada_leitor_2, paridade_leitor_2, controle_fluxo_leitor_2,
  env_feedback_leitor_serial_2, porta_leitor_ph, tipo_leitor_ph, bits_segundos_leitor_ph, bits_dados_leitor_ph,
  bits_parada_leitor_ph, paridade_leitor_ph, controle_fluxo_leitor_ph, utiliza_leitor_ph, string_inicio_leitor_ph,
  string_fim_leitor_ph, tamanho_medicao_ph, posicao_inicio_medicao_ph, numero_decimais_medicao_ph,
  usa_spool_impressao_etiqueta, terminal_sem_porta_serial, terminal_dif)
VALUES (1, 'TESTE-A', 1, 'toledo', 'ttyS0', 100, 'ST', 'Z0', '#0.00', 0, 1, 17, 2, 2, 13, 4, 1, 3, 2.4, 4800, 7,
  2, 'par', 'hardware', '/dev/ttyUSB0', 'S', chr(2), chr(13), 9600, 8, 1, 'ímpar', 'nenhum', 1,
  1, 'ttyusb1', 'S', '', '', 19200, 8, 1.5, NULL, 'Software', 0,
  'ttyS3', 'S', 2400, 8, 1, 'MARCA', 'x', 1, '[', ']', 5, 2, 2, 1, 0, 1),
  (2, 'TESTE-A', 0, 'outra', 'ttyS9', 0, NULL, NULL, NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL,
  NULL, 'ttyS9', 'N', NULL, NULL, 0, 0, 0, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, NULL, 0,
  NULL, NULL, 0, 0, 0, NULL, NULL, 0, NULL, NULL, 0, 0, 0, 0, 1, 0)
)SQL");
    // Starts from the defaults, so any field not assigned below is expected to keep its default
    // value.
    TParametrizacaoPeriferico e;
    e.Parametrizado = true;
    e.ArmazenaBuffer = true;
    e.Balanca = "TOLEDO";
    e.PortaComunicacao = "TTYS0";
    e.TempoEspera = 100;
    e.CaracterEstab = "S";
    e.CaracterOsc = "Z";
    e.MascaraStringPeso = "#0.00";
    // Zero here is the opposite of the default 1, which proves that a stored 0 is not mistaken for
    // a missing value.
    e.UtilizaEstabilizacaoBalanca = 0;
    e.UtilizaEstabilizacaoBalancao = 1;
    e.TamanhoString = 17;
    e.NumeroDecimais = 2;
    e.CaracterInicio = 2;
    e.CaracterFim = 13;
    e.PosicoesInicioPeso = 4;
    e.PosicoesInicioEstab = 1;
    e.QuantidadeVerificacaoPeso = 3;
    // The row gives 2.4, which ends up as 2, the downward counterpart of the 2.6 to 3 case in
    // ColumnRules.
    e.VariacaoVerificacaoPeso = 2;
    e.BitsSegundos = 4800;
    e.BitsDados = 7;
    e.BitsParada = 2;
    e.Paridade = ppPar;
    e.ControleFluxo = cfHardware;
    e.PortaComunicacaoLeitor = "/DEV/TTYUSB0";
    e.TipoLeitor = "S";
    e.StringInicioLeitor = QStringLiteral("\x02");
    e.StringFimLeitor = QStringLiteral("\r");
    e.BitsSegundosLeitor = 9600;
    e.BitsDadosLeitor = 8;
    e.BitsParadaLeitor = 1;
    e.ParidadeLeitor = ppImpar;
    e.ControleFluxoLeitor = cfNenhum;
    e.EnviarFeedBackLeitorSerial = 1;
    e.AtivaLeitor2 = 1;
    e.PortaComunicacaoLeitor2 = "TTYUSB1";
    e.TipoLeitor2 = "S";
    e.BitsSegundosLeitor2 = 19200;
    e.BitsDadosLeitor2 = 8;
    e.BitsParadaLeitor2 = 1.5;
    // The column is NULL for this reader, so the expected parity is ppEspaco and has to be
    // assigned; the default would be ppNenhum.
    e.ParidadeLeitor2 = ppEspaco;
    e.ControleFluxoLeitor2 = cfSoftware;
    e.EnviarFeedBackLeitorSerial2 = 0;
    e.PortaComunicacaoLeitorPH = "TTYS3";
    e.TipoLeitorPH = "S";
    e.BitsSegundosLeitorPH = 2400;
    e.BitsDadosLeitorPH = 8;
    e.BitsParadaLeitorPH = 1;
    e.ParidadeLeitorPH = ppMarca;
    e.ControleFluxoLeitorPH = cfNenhum;
    e.TerminalPossuiLeitorPH = 1;
    e.StringInicioLeitorPH = "[";
    e.StringFimLeitorPH = "]";
    e.TamanhoMedicaoPH = 5;
    e.PosicaoInicioMedicaoPH = 2;
    e.NumeroDecimaisMedicaoPH = 2;
    e.UsaSpoolImpressaoEtiqueta = true;
    e.TerminalSemPortaSerial = 0;
    e.terminalDIF = 1;

    const TParametrizacaoPeriferico r = CarregaParametrizacaoPeriferico(1, "TESTE-A");
    EXPECT_EQ(r, e);
    // Field by field, to name the one that differs.
    EXPECT_EQ(r.PortaComunicacaoLeitor, e.PortaComunicacaoLeitor);
    EXPECT_EQ(r.ParidadeLeitor, e.ParidadeLeitor);
    EXPECT_EQ(r.ParidadeLeitor2, e.ParidadeLeitor2);
    EXPECT_EQ(r.ControleFluxoLeitor2, e.ControleFluxoLeitor2);
    EXPECT_EQ(r.StringFimLeitor, e.StringFimLeitor);
    EXPECT_EQ(r.VariacaoVerificacaoPeso, e.VariacaoVerificacaoPeso);
    EXPECT_EQ(r.BitsParadaLeitor2, e.BitsParadaLeitor2);

    // Same station, other company: reader type N and the serial port flag at 1 can come only from
    // the second row. Its null parity again reads as ppEspaco.
    const TParametrizacaoPeriferico outra = CarregaParametrizacaoPeriferico(2, "TESTE-A");
    EXPECT_TRUE(outra.Parametrizado);
    EXPECT_EQ(outra.TipoLeitor, "N");
    EXPECT_EQ(outra.TerminalSemPortaSerial, 1);
    EXPECT_EQ(outra.ParidadeLeitor, ppEspaco);
    EXPECT_EQ(outra.UtilizaEstabilizacaoBalanca, 0);
}
} // namespace
