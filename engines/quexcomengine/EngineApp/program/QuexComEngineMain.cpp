// The engine program: started by the RPC layer's object creation, it serves the engine object
// until its client lets go.
#include "EngineApp/CQuexComEngineApp.h"

int main(int argc, char** argv)
{
    CQuexComEngineApp app;
    return app.Run(argc, argv);
}
