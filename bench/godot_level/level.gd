# One level's model, with exactly the numbers our engine's level_bench uses, so the cost per
# frame of the two can be compared side by side on one machine:
#   a 56-point cubic track (x, y, z) = (15 sin(2πz/150), 2 sin(2πz/200), z), z = 0 … 550;
#   a kinematic sphere runner (r 0.5) on a PathFollow at 8 units/s with lateral offset
#   2 sin(2πt/3); N trigger Areas (half extents 1.0, 1.5, 0.25) spread over distances
#   5 … length−5, alternating sides 1.75 from the centre line, turned with the path, each
#   counting enters and exits; 50 looping scale Tweens; 20 sequences waiting 0.35 s in a loop.
# Physics steps 0.02 s (project.godot), frames exactly 1/60 s (--fixed-fps 60). Prints one line
# on standard output and quits.
#
#   godot3-server --path bench/godot_level --fixed-fps 60 -- [--areas N] [--frames F]
extends Spatial

const Gate := preload("res://gate.tscn")
const Pulse := preload("res://pulse.gd")
const Waiter := preload("res://waiter.gd")

const POINT_COUNT := 56
const POINT_SPACING := 10.0  # units along z, so the points run z = 0 … 550
const GATE_MARGIN := 5.0  # units kept free of gates at either end of the track
const GATE_SIDE_OFFSET := 1.75  # units from the centre line to a gate's centre
const PULSE_COUNT := 50
const PULSE_HALF := 0.4  # seconds per half of the first pulse's loop
const PULSE_HALF_STEP := 0.013  # seconds added per further pulse, so no two share a phase
const WAITER_COUNT := 20

var _areas := 200
var _frames := 3600
var _calls := 0  # _process calls so far
var _start_usec := 0

onready var _track: Path = $Track
onready var _gates: Spatial = $Gates


func _ready() -> void:
	if not _read_args():
		get_tree().quit(2)
		set_process(false)
		return
	_track.curve = _catmull_rom_curve(_track_points())
	_place_gates()
	for i in PULSE_COUNT:
		var pulse := Pulse.new()
		pulse.half = PULSE_HALF + PULSE_HALF_STEP * i
		$Pulses.add_child(pulse)
	for i in WAITER_COUNT:
		$Waiters.add_child(Waiter.new())


# The level runs with process_priority -100, so this is the first _process of every frame. The
# clock starts in the first frame and stops at the same point of frame F+1: exactly F frames of
# work between the two readings.
func _process(_delta: float) -> void:
	_calls += 1
	if _calls == 1:
		_start_usec = OS.get_ticks_usec()
	elif _calls == _frames + 1:
		var ms := (OS.get_ticks_usec() - _start_usec) / 1000.0
		var entered := 0
		var exited := 0
		for gate in _gates.get_children():
			entered += gate.entered
			exited += gate.exited
		print(
			"frames=%d triggers_entered=%d triggers_exited=%d wall_ms=%.1f us_per_frame=%.2f"
			% [_frames, entered, exited, ms, ms * 1000.0 / _frames]
		)
		set_process(false)
		get_tree().quit()


# Reads `--areas N` and `--frames F` from the user arguments (after `--`); false after
# printing what is wrong.
func _read_args() -> bool:
	var args := OS.get_cmdline_args()
	for i in args.size():
		var value: String = args[i + 1] if i + 1 < args.size() else ""
		if args[i] == "--areas":
			if not value.is_valid_integer() or int(value) < 0:
				printerr("level: --areas needs a whole number, 0 or more (got '%s')" % value)
				return false
			_areas = int(value)
		elif args[i] == "--frames":
			if not value.is_valid_integer() or int(value) <= 0:
				printerr("level: --frames needs a whole number above 0 (got '%s')" % value)
				return false
			_frames = int(value)
	return true


func _track_points() -> PoolVector3Array:
	var points := PoolVector3Array()
	for i in POINT_COUNT:
		var z: float = POINT_SPACING * i
		points.append(Vector3(15.0 * sin(TAU * z / 150.0), 2.0 * sin(TAU * z / 200.0), z))
	return points


# Curve3D joins points with cubic Beziers; its handles are set here to the centripetal
# Catmull-Rom (alpha 0.5) through the points, the same cubics our track builds: tangents of the
# non-uniform Catmull-Rom rescaled to each segment, a third of them as handles, and phantom end
# points mirrored through the first and last point. Then see _level_tilts.
func _catmull_rom_curve(points: PoolVector3Array) -> Curve3D:
	var n := points.size()
	var ins := []
	var outs := []
	ins.resize(n)
	outs.resize(n)
	ins[0] = Vector3.ZERO
	outs[n - 1] = Vector3.ZERO
	for i in n - 1:
		var p1: Vector3 = points[i]
		var p2: Vector3 = points[i + 1]
		var p0: Vector3 = points[i - 1] if i > 0 else 2.0 * p1 - p2
		var p3: Vector3 = points[i + 2] if i + 2 < n else 2.0 * p2 - p1
		var d0: float = sqrt(p0.distance_to(p1))
		var d1: float = sqrt(p1.distance_to(p2))
		var d2: float = sqrt(p2.distance_to(p3))
		var m1: Vector3 = ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1) * d1
		var m2: Vector3 = ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2) * d1
		outs[i] = m1 / 3.0
		ins[i + 1] = -m2 / 3.0
	var curve := Curve3D.new()
	for i in n:
		curve.add_point(points[i], ins[i], outs[i])
	_level_tilts(curve)
	return curve


# Curve3D carries its up vector along the path (parallel transport), which on this track rolls
# up to 9 degrees away from the world up; our track's up is the world up with the direction
# taken out, so it never rolls. A tilt at each point turns the carried up back to that one
# (tilts are interpolated between points, the rest is well under a degree), so the runner's
# h_offset and the gates' sides lie along the same right as ours.
func _level_tilts(curve: Curve3D) -> void:
	for i in curve.get_point_count():
		var at := curve.get_closest_offset(curve.get_point_position(i))
		var ahead := curve.interpolate_baked(min(at + 0.1, curve.get_baked_length()), true)
		var behind := curve.interpolate_baked(max(at - 0.1, 0.0), true)
		var direction := (ahead - behind).normalized()
		var carried := curve.interpolate_baked_up_vector(at, false)
		var level := (Vector3.UP - direction * direction.dot(Vector3.UP)).normalized()
		curve.set_point_tilt(i, atan2(direction.dot(carried.cross(level)), carried.dot(level)))


# Gates are placed by a PathFollow of their own, so they are turned with the path exactly as
# the runner is: local x along the path's right, y up, z along the path.
func _place_gates() -> void:
	var length := _track.curve.get_baked_length()
	var placer := PathFollow.new()
	placer.rotation_mode = PathFollow.ROTATION_ORIENTED
	placer.loop = false
	_track.add_child(placer)
	for i in _areas:
		var d := GATE_MARGIN
		if _areas > 1:
			d += (length - 2.0 * GATE_MARGIN) * i / (_areas - 1)
		var side: float = -1.0 if i % 2 == 0 else 1.0
		placer.offset = d
		placer.h_offset = GATE_SIDE_OFFSET * side
		var gate: Area = Gate.instance()
		gate.transform = placer.transform
		_gates.add_child(gate)
	_track.remove_child(placer)
	placer.free()
