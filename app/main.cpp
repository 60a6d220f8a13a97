#include "Application.h"
#include "Mainfrm.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    return application.Run([] { return std::make_unique<TForm1>(); });
}
