#pragma once
// Umbrella header: every public header of setupregistry.

#include "setupregistry/CGlobalSetupData.h"
#include "setupregistry/CSolveSetup.h"
#include "setupregistry/CSolveSetupCmdInfo.h"
#include "setupregistry/CSolveSetupMgr.h"
#include "setupregistry/DataLink.h"
#include "setupregistry/DataLinkCmdInfo.h"
#include "setupregistry/FileLinks.h"
#include "setupregistry/LinkPropInfo.h"
#include "setupregistry/LinkableDesignData.h"
#include "setupregistry/SetupRegistryMessages.h"
