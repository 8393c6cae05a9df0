// Turns a pedal press into brake pressure. [impl->SW-002]
void brake_command(int position) { set_pressure(position > 0 ? FULL : 0); }
