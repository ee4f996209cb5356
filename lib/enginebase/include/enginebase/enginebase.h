#pragma once
// Umbrella header: every public header of enginebase.

#include "enginebase/CChildProcess.h"
#include "enginebase/CFileXferAPI.h"
#include "enginebase/CredentialCrypto.h"
#include "enginebase/EngineEvent.h"
#include "enginebase/EngineMessages.h"
#include "enginebase/EngineSolveSetupHelper.h"
#include "enginebase/FileXferAPICB.h"
#include "enginebase/ProfileHandler.h"
#include "enginebase/SolveLoopBase.h"
#include "enginebase/SolveLoopFileHandler.h"
#include "enginebase/SolveLoopStatus.h"
#include "enginebase/SolveLoopThread.h"
#include "enginebase/SolveLoopVedraFeedbackHandler.h"
#include "enginebase/SolverRequestChannel.h"
