#include "Application.h"
#include "MainWindow.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    return application.Run([] { return std::make_unique<MainWindow>(); });
}
