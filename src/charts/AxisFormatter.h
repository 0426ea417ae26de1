#pragma once

#include <QtDataVisualization/QValue3DAxisFormatter>

namespace zendral::charts {

// The labels of a 3-D chart's axis: round values inside the axis's range, written as the program writes
// numbers, with the regional decimal separator ("0,3785", "1,5E-5").
class AxisFormatter : public QValue3DAxisFormatter {
    Q_OBJECT
public:
    explicit AxisFormatter(char decimalSeparator = '.', QObject* parent = nullptr);

    // At most this many labels on the axis (7 unless set): a short axis takes fewer, so that they do not
    // crowd each other.
    void setMostLabels(int most);
    // Labels at whole numbers only, for an axis of positions (false unless set).
    void setWholeNumbers(bool whole);
    // Labels only inside the axis's ends, none at them (false unless set); the grid lines stay.
    void setInnerLabelsOnly(bool inner);

protected:
    QValue3DAxisFormatter* createNewInstance() const override;
    void populateCopy(QValue3DAxisFormatter& copy) const override;
    void recalculate() override;
    QString stringForValue(qreal value, const QString& format) const override;

private:
    char decimalSeparator_;
    int mostLabels_ = 7;
    bool wholeNumbers_ = false;
    bool innerOnly_ = false;
};

} // namespace zendral::charts
