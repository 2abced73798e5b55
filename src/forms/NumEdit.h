#pragma once
#include <QLineEdit>

// Edit for a number with a fixed count of decimals: edited as plain digits
// while focused, shown formatted (thousands separators, alignment) otherwise.
// Separators are the machine's (QLocale()).
class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment_)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE setValue)
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return FAlignment; }
    void setAlignment_(Qt::Alignment a);
    int Decimals() const { return FDecimals; }
    void setDecimals(int d);
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }
    double MinValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool on);
    double Value() const;
    void setValue(double v);

    // The text as painted while the control has no focus.
    QString FormattedText() const;
    // The number the text holds: digits and the first decimal separator count,
    // everything else is dropped; a leading "-" negates.
    static double ParseText(const QString& text, QChar decimalSeparator);

signals:
    // The focus tried to leave with a value outside MinValue..MaxValue.
    void OnOutOfRange();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString fixedText(double v) const;
    QChar decimalSeparator() const;
    bool allSelected() const;
    bool inRange(double v) const;

    Qt::Alignment FAlignment = Qt::AlignRight;
    quint8 FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool focusedByMouse = false;
};
