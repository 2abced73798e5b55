#pragma once
// Shared routines of the screens (widgets): the toolbar's layout, the reader buttons' set-up
// dialog, and the message box for the readers' warnings.
class ComPort;
class QWidget;

// Lays the toolbar's buttons out in Tag order (dynamic property "Tag"), so
// hidden buttons leave no gap.
void OrganizaToolBar(QWidget* toolBar);

// The reader buttons: closes the port when connected, shows the settings
// dialog, stores the settings in PORT.INI and opens the port again. A failure
// is shown as the readers' warning; the port's LED shows how it ended.
void ReconfiguraPortaLeitor(ComPort* porta, QWidget* parent = nullptr);

// The readers' warnings (DefinirAvisoPeriferico) as message boxes.
void InstalarAvisosPerifericoNaTela();
