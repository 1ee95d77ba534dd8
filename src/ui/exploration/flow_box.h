#pragma once
// Children of fixed size laid out left to right, wrapping, with one gap in both
// directions: the More sheet's buttons and the bag's action buttons.
#include <QWidget>

namespace vorn {

class FlowBox : public QWidget {
    Q_OBJECT
public:
    explicit FlowBox(double gap, QWidget* parent = nullptr) : QWidget(parent), _gap(gap) {}
    void addItem(QWidget* w);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, heightForWidth(width() > 0 ? width() : 300)}; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int place(int width, bool apply) const;
    std::vector<QWidget*> _items;
    double _gap;
};

}  // namespace vorn
