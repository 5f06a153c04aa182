// The floor of the start-up benchmarks: a bare QMainWindow with the Refresh All
// button over four empty tabs, plus what makes Tillory reach for fallback faces
// (a button with an emoji, a combo with a Chinese item), shown; it quits on its
// first idle turn (quit_first_idle.cpp).
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(new QPushButton("Refresh All"));
    auto* tabs = new QTabWidget;
    for (const char* name : {"Settings", "Pricelist", "Clients", "Invoice"})
        tabs->addTab(new QWidget, name);
    layout->addWidget(tabs);
    layout->addWidget(new QPushButton(QString::fromUtf8("\xF0\x9F\x94\x84 Refresh All")));
    auto* languages = new QComboBox;
    languages->addItems({"English", "Srpski", "Deutsch", "Español", QString::fromUtf8("中文")});
    layout->addWidget(languages);
    window.setCentralWidget(central);
    window.setGeometry(100, 100, 1200, 800);
    window.show();
    return app.exec();
}
