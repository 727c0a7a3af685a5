# Carries the runner along the track at 8 units/s and swings it from side to side: lateral
# offset 2 sin(2πt/3), t in game seconds, along the path's right.
extends PathFollow

const SPEED := 8.0  # units/s along the path
const SWING := 2.0  # units either side of the centre line
const SWING_PERIOD := 3.0  # seconds

var _time := 0.0  # game seconds since the first frame


func _process(delta: float) -> void:
	_time += delta
	offset += SPEED * delta
	h_offset = SWING * sin(TAU * _time / SWING_PERIOD)
