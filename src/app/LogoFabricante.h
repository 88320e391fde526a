#pragma once

#include <QWidget>

namespace kelvora {

// The maker's logo strip: draws the maker's name with a soft shine.
class LogoFabricante : public QWidget {
public:
    explicit LogoFabricante(QWidget *padre = nullptr);
    QSize sizeHint() const override { return {420, 34}; }

protected:
    void paintEvent(QPaintEvent *evento) override;
};

} // namespace kelvora
