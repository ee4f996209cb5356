#include "enginebase/ProfileHandler.h"

#include <cstdio>

void ProfileHandler::StartTask(const AString& name)
{
    CloseTask();
    m_Task = name;
    m_Start = std::chrono::steady_clock::now();
    m_Running = true;
}

void ProfileHandler::CloseTask()
{
    if (!m_Running)
        return;
    m_Running = false;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    char text[64];
    std::snprintf(text, sizeof text, "Elapsed time: %.3f s", seconds);
    if (m_Sink)
        m_Sink(m_Task, text);
}
