// Samples the pedal sensor. [impl->SW-001]
int pedal_position(void) { return read_adc(PEDAL_CHANNEL); }
