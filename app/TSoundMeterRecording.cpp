// Recording: continual to WAV and sampled to CSV.
#include "app/TSoundMeter.h"

void TSoundMeter::SavingClick() {}
void TSoundMeter::MyTimerTimer() {}
void TSoundMeter::ContinualAppend(const int16_t*) {}
void TSoundMeter::EndRecording() {}
